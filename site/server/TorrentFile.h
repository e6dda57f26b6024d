#pragma once
#include <optional>
#include <string>

namespace quorvi::site {

// A film's .torrent, written at request time: "/p2p/<film>.torrent" wraps the
// generated info dictionary "p2p/<film>.info" and names the site itself
// ("http://host:port/media/film/") as its web seed (BEP 19 url-list), so it
// stays right on any port. Empty when there is no such film.
std::optional<std::string> torrentFor(const std::string& root, const std::string& path,
                                      const std::string& host);

}  // namespace quorvi::site
