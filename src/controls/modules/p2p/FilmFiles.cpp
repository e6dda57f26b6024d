/*
 * Picks the torrent file to play. Padding files, files outside a non-empty wanted list and names
 * without a known video extension are skipped, and the largest remaining file wins. On equal sizes
 * the earlier index is kept, because only a strictly larger size replaces the choice.
 */
#include "controls/modules/p2p/FilmFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace quorvi::p2p {

namespace {

// The name is taken by value so its own copy can be lowercased. It must be longer than the
// extension, so ".mp4" alone does not count, while "Film.MKV" matches ".mkv".
bool isVideoName(std::string name) {
    static const std::array<const char*, 20> kinds = {
        ".mp4", ".m4v",  ".mkv", ".webm", ".avi", ".mov",  ".flv", ".ts",  ".m2ts", ".mts",
        ".mpg", ".mpeg", ".wmv", ".asf",  ".rm",  ".rmvb", ".ogv", ".3gp", ".vob",  ".divx"};
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* kind : kinds) {
        const std::string k(kind);
        if (name.size() > k.size() && name.compare(name.size() - k.size(), k.size(), k) == 0)
            return true;
    }
    return false;
}

}  // namespace

int chooseFilmFile(const lt::file_storage& files, const std::vector<int>& wanted) {
    int best = -1;
    std::int64_t bestSize = -1;
    for (int i = 0; i < files.num_files(); ++i) {
        const lt::file_index_t fi(i);
        if (files.pad_file_at(fi)) continue;
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), i) == wanted.end()) continue;
        if (!isVideoName(std::string(files.file_name(fi)))) continue;
        if (files.file_size(fi) > bestSize) {
            best = i;
            bestSize = files.file_size(fi);
        }
    }
    return best;
}

}  // namespace quorvi::p2p
