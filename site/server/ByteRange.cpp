/*
 * Parses a single bytes= range header against a body size, giving Whole for anything it cannot
 * read, Part clamped to the body, or Unsatisfiable.
 */
#include "ByteRange.h"

#include <cctype>
#include <optional>

namespace quorvi::site {

namespace {

std::optional<std::uint64_t> number(const std::string& s) {
    // At most 19 digits keeps the value below 10^19, under uint64_t's maximum of about 1.8e19, so
    // the loop cannot overflow.
    if (s.empty() || s.size() > 19) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

}  // namespace

ByteRange ByteRange::parse(const std::string& header, std::uint64_t size) {
    ByteRange whole;
    const std::string h = trimmed(header);
    const std::string unit = "bytes=";
    if (h.compare(0, unit.size(), unit) != 0) return whole;
    const std::string spec = trimmed(h.substr(unit.size()));
    if (spec.find(',') != std::string::npos) return whole;
    const auto dash = spec.find('-');
    if (dash == std::string::npos) return whole;
    const std::string a = trimmed(spec.substr(0, dash));
    const std::string b = trimmed(spec.substr(dash + 1));

    ByteRange r;
    if (a.empty()) {  // suffix: the last N bytes
        const auto n = number(b);
        if (!n) return whole;
        if (*n == 0 || size == 0) return ByteRange{Unsatisfiable, 0, 0};
        r.kind = Part;
        // A suffix longer than the body starts at 0. On 1000 bytes, bytes=-500 gives 500..999 and
        // bytes=-5000 gives 0..999.
        r.first = *n >= size ? 0 : size - *n;
        r.last = size - 1;
        return r;
    }
    const auto first = number(a);
    if (!first) return whole;
    std::optional<std::uint64_t> last;
    if (!b.empty()) {
        last = number(b);
        // An end before the start counts as malformed and is answered with Whole.
        if (!last || *last < *first) return whole;
    }
    if (*first >= size) return ByteRange{Unsatisfiable, 0, 0};
    r.kind = Part;
    r.first = *first;
    // An open or overlong end is clamped to the last byte: on 1000 bytes, both bytes=900- and
    // bytes=900-5000 give 900..999.
    r.last = (!last || *last >= size) ? size - 1 : *last;
    return r;
}

}  // namespace quorvi::site
