/*
 * Builds a film's .torrent at request time. The stored, already bencoded info dictionary is placed
 * between a "created by" entry and a "url-list" entry that names the requesting host's film
 * folder. The .info file is found through resolveSitePath, so it goes through the same root
 * containment checks as site files.
 */
#include "TorrentFile.h"

#include <fstream>
#include <sstream>

#include "SitePaths.h"

namespace quorvi::site {

namespace {

// Gives a bencoded byte string, the length, a colon, then the bytes: "quorvi-site" becomes
// "11:quorvi-site".
std::string bencoded(const std::string& text) {
    return std::to_string(text.size()) + ':' + text;
}

}  // namespace

std::optional<std::string> torrentFor(const std::string& root, const std::string& path,
                                      const std::string& host) {
    const std::string prefix = "/p2p/";
    const std::string suffix = ".torrent";
    // At least one character must lie between "/p2p/" and ".torrent", so "/p2p/.torrent" gives
    // nothing.
    if (path.size() <= prefix.size() + suffix.size() ||
        path.compare(0, prefix.size(), prefix) != 0 ||
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const std::string film =
        path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    // A name with a slash is refused, so only .info files directly in p2p/ are used.
    if (film.find('/') != std::string::npos) return std::nullopt;
    const auto file = resolveSitePath(root, prefix + film + ".info");
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream info;
    info << in.rdbuf();
    // A failed read or an empty .info gives nothing rather than a torrent with an empty info
    // entry.
    if (!in || info.str().empty()) return std::nullopt;
    // Keys in sorted order, as bencoding wants them.
    return "d10:created by" + bencoded("quorvi-site") + "4:info" + info.str() + "8:url-list" +
           bencoded("http://" + host + "/media/film/") + 'e';
}

}  // namespace quorvi::site
