#pragma once

namespace quorvi {

// The four sections of the left panel; the first three have a catalogue.
enum class Section { HdTv, StreamTv, Films, VideoSite };

// The sections with a category list and a programme list, in this order.
inline constexpr Section kCatalogueSections[] = {Section::HdTv, Section::StreamTv, Section::Films};

inline constexpr int sectionIndex(Section s) {
    return static_cast<int>(s);
}

}  // namespace quorvi
