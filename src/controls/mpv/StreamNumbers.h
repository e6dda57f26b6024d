#pragma once
// Numbers that a stream reports (durations, positions, sizes, rates) come
// from whoever serves the stream: 1e300, infinity or NaN are all possible.
// They are clamped here before any conversion to an integer.

#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvi {

// Longer than any medium (about 31 years); its milliseconds and its
// percentages still fit every integer type the program uses.
constexpr double kMaxStreamSeconds = 1e9;
// Bytes per second, and a picture's side in pixels.
constexpr double kMaxStreamRate = 1e12;
constexpr double kMaxPictureSide = 65536;

// `v` within [0, max]; NaN and negative values give 0.
inline double clampStreamNumber(double v, double max) {
    if (!(v > 0)) return 0;  // NaN too
    return v < max ? v : max;
}

inline double streamSeconds(double v) {
    return clampStreamNumber(v, kMaxStreamSeconds);
}

// Truncated toward zero and saturated at the type's bounds; NaN gives 0.
template <typename Int>
Int saturatingCast(double v) {
    if (std::isnan(v)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    // The first power of two above the maximum: exactly representable.
    constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    if (v <= lo) return std::numeric_limits<Int>::min();
    if (v >= hi) return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

}  // namespace quorvi
