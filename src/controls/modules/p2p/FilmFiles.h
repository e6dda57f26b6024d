#pragma once
#include <libtorrent/file_storage.hpp>
#include <vector>

namespace quorvi::p2p {

// The file of a torrent to play: the largest video file (by its extension),
// among `wanted` when that is not empty (a magnet's so=); -1 when there is none.
int chooseFilmFile(const lt::file_storage& files, const std::vector<int>& wanted);

}  // namespace quorvi::p2p
