#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <span>

#include "catalogue/Section.h"

namespace quorvi {

// One category of a section: its caption in the category list and the path
// of its page under the site base address.
struct Category {
    const char* caption;  // UTF-8
    const char* path;
};

// The fixed category table of a catalogue section, by 0-based position
// (empty for the video site).
std::span<const Category> categoryTable(Section section);

// The captions of a section's category list, in list order.
QStringList categoryCaptions(Section section);

// The page address of the category at `position`: siteBase + its path;
// nothing for a position without a row (-1: no selection).
std::optional<QString> categoryAddress(Section section, int position, const QString& siteBase);

}  // namespace quorvi
