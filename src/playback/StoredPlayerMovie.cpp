#include "playback/StoredPlayerMovie.h"

namespace quorvi {

namespace {
// A movie file of the Flash replacement: the FLV player on a black stage,
// progressive download with a one-second buffer, the picture smoothed when
// scaled. (Its variables are flvurl, playkz, playvolume and playkj; its
// functions qbfzt, flvbfzt, qbfzsj, qbfsj, qbfsjwb, qurl and huanchong.)
constexpr char kMovie[] =
    "QUORVI-MOVIE 1\n"
    "# FLV player movie\n"
    "player: flv\n"
    "background: #000000\n"
    "buffer-time: 1\n"
    "smoothing: on\n";
}  // namespace

QByteArray storedPlayerMovie() {
    return QByteArray(kMovie, sizeof(kMovie) - 1);
}

}  // namespace quorvi
