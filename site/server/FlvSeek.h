#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Body.h"

namespace quorvi::site {

// What pseudo-streaming needs to know of one FLV file: where its video
// keyframes start and the codec set-up tags a decoder needs before them.
struct FlvIndex {
    struct Keyframe {
        std::uint32_t timeMs;
        std::uint64_t offset;  // file offset of the keyframe's tag
    };
    std::string header;                  // the 9-byte file header
    std::vector<std::string> setupTags;  // codec set-up tags, each with its trailing size
    std::vector<Keyframe> keyframes;
    std::uint32_t lastTimeMs = 0;  // time stamp of the last tag
    std::uint64_t size = 0;

    // Reads the tag headers of `path`; nothing when it is not an FLV file.
    static std::optional<FlvIndex> scan(const std::string& path);
};

// The body of "file.flv?start=SECONDS": a fresh FLV header, the codec set-up
// tags and the file from the keyframe at or before that time (the last
// keyframe for a time past the end).
std::shared_ptr<Body> flvFromTime(const std::string& path, const FlvIndex& index, double seconds);

// Cached scan (files are re-scanned when their size or time changes).
std::shared_ptr<const FlvIndex> flvIndexFor(const std::string& path);

// "12", "3.5", ".5": a finite number of seconds >= 0; nothing otherwise.
std::optional<double> parseStartSeconds(const std::string& text);

}  // namespace quorvi::site
