#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

#include "library/LibraryStore.h"

namespace quorvi {

// Favourites as an M3U play list: "#EXTM3U", then per programme an
// "#EXTINF:-1," line with its name, its headers (referrer, user agent and
// origin as "#EXTVLCOPT:http-…=" lines, others in one "#EXTHTTP:{json}"
// line) and a line with its link (UTF-8).
QByteArray writeM3u(const std::vector<LibraryEntry>& entries);

struct M3uContents {
    std::vector<LibraryEntry> entries;
    // Links left out because no player may open them (not a network stream).
    int refused = 0;
};

// Reads a play list: each link line with the name of the "#EXTINF" line
// before it (the link itself when there is none) and the headers the lines
// before it give, in every form a channel list may give them (see
// M3uParser.h), as the player options of its load. Only network streams are
// taken (see MediaLinks.h); anything else is counted in `refused`. At most
// `limit` entries are read.
M3uContents readM3u(const QByteArray& data, int limit);

}  // namespace quorvi
