#include "playback/StoredPlayerMovie.h"

namespace quorvi {

namespace {
// A movie file of the Flash replacement: the FLV player on a black
// 320 × 240 stage, progressive download with a one-second buffer.
constexpr char kMovie[] =
    "QUORVI-MOVIE 1\n"
    "# FLV player movie\n"
    "player: flv\n"
    "stage: 320x240\n"
    "background: #000000\n"
    "frame-rate: 60\n"
    "buffer-time: 1\n"
    "smoothing: on\n"
    "variables: flvurl playkz playvolume playkj\n"
    "functions: qbfzt flvbfzt qbfzsj qbfsj qbfsjwb qurl huanchong\n";
}  // namespace

QByteArray storedPlayerMovie() {
    return QByteArray(kMovie, sizeof(kMovie) - 1);
}

}  // namespace quorvi
