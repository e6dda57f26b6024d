/*
 * Screens request paths by text and maps them to regular files inside a site root. isForbiddenPath
 * runs first and rejects a path before any filesystem lookup. resolveSitePath then resolves links
 * with fs::canonical and checks that the result is under the root by string prefix, so the root
 * must already be canonical, as canonicalRoot gives it.
 */
#include "SitePaths.h"

#include <filesystem>

namespace quorvi::site {

namespace fs = std::filesystem;

bool isForbiddenPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return true;
    if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return true;
    std::size_t start = 0;
    // Walks every '/'-separated segment, including an empty last one; only a segment that is
    // exactly ".." is refused, so "/a/../b" fails while "/a..b" and "/..." pass.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

std::optional<std::string> canonicalRoot(const std::string& root) {
    std::error_code ec;
    const fs::path p = fs::canonical(root, ec);
    if (ec || !fs::is_directory(p, ec)) return std::nullopt;
    return p.string();
}

std::optional<std::string> resolveSitePath(const std::string& root, const std::string& path) {
    if (isForbiddenPath(path)) return std::nullopt;
    std::error_code ec;
    fs::path candidate = fs::path(root) / fs::path(path).relative_path();
    if (fs::is_directory(candidate, ec)) candidate /= "index.html";
    const fs::path real = fs::canonical(candidate, ec);
    if (ec) return std::nullopt;
    const std::string r = real.string();
    // The character after the root must be '/': "/srv/site2/x" is not inside "/srv/site", and the
    // root itself, being no longer than root, is refused.
    if (r.size() <= root.size() || r.compare(0, root.size(), root) != 0 || r[root.size()] != '/') {
        return std::nullopt;
    }
    if (!fs::is_regular_file(real, ec)) return std::nullopt;
    return r;
}

}  // namespace quorvi::site
