#pragma once
#include <QString>

namespace quorvi {

// How a player core is set up. Production uses the defaults: the picture goes
// through the render API into the host widget, sound to the default device.
// Tests switch both outputs off.
struct MpvOptions {
    // false: vo=null (no picture is made; decoding and timing go on).
    bool video = true;
    // false: ao=null (no sound device; the clock still runs).
    bool audio = true;
    // Seconds a network read may stall before libmpv gives the stream up.
    int networkTimeoutSeconds = 15;

    // The defaults, adjusted to where the program runs: no picture on a
    // platform without OpenGL windows (offscreen), and the test overrides
    // QUORVI_MPV_VO=null / QUORVI_MPV_AO=null.
    static MpvOptions forThisProcess();
};

}  // namespace quorvi
