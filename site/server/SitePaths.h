#pragma once
#include <optional>
#include <string>

namespace quorvi::site {

// Turns a percent-decoded request path into a regular file inside `root`.
// Paths with ".." segments, NUL bytes or back slashes, and paths that lead
// outside the root (also through links) give nothing. A folder gives its
// "index.html".
std::optional<std::string> resolveSitePath(const std::string& root, const std::string& path);

// The canonical form of a site root folder; nothing when it is not a folder.
std::optional<std::string> canonicalRoot(const std::string& root);

// True for paths that must be refused before any lookup.
bool isForbiddenPath(const std::string& path);

}  // namespace quorvi::site
