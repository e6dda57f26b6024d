#pragma once
#include <QtGlobal>

#include "controls/mpv/MpvOptions.h"

namespace quorvi::test {

// Player options for tests: no sound device (for every player this process
// makes, the program's own included), and no picture unless asked.
inline MpvOptions testPlayerOptions(bool video = false) {
    qputenv("QUORVI_MPV_AO", "null");
    MpvOptions o = MpvOptions::forThisProcess();
    o.audio = false;
    o.video = video && o.video;
    return o;
}

}  // namespace quorvi::test
