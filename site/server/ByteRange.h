#pragma once
#include <cstdint>
#include <string>

namespace quorvi::site {

// One "Range: bytes=..." header applied to a body of `size` bytes.
struct ByteRange {
    enum Kind { Whole, Part, Unsatisfiable } kind = Whole;
    std::uint64_t first = 0;  // inclusive
    std::uint64_t last = 0;   // inclusive

    std::uint64_t length() const { return last - first + 1; }

    // An absent, malformed or multi-part header gives Whole (the whole body
    // is a valid answer to any of them); a well-formed single range gives Part,
    // clamped to the body; a range that starts past the end gives Unsatisfiable.
    static ByteRange parse(const std::string& header, std::uint64_t size);
};

}  // namespace quorvi::site
