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
    // libmpv's hardware decoding choice: "auto-safe" uses the graphics card
    // where a safe method exists and decodes in software otherwise; "no"
    // always decodes in software.
    QString hwdec = defaultHwdec();

    // The program-wide choice (the `hwdec` setting), "auto-safe" unless set.
    // A value that is not a plain libmpv choice (letters, digits, "-", ",")
    // leaves it unchanged; returns whether it was taken.
    static bool setDefaultHwdec(const QString& value);
    static QString defaultHwdec();
    // libmpv's `gpu-hwdec-interop` for a choice on this machine: "no" without
    // hardware decoding or without a graphics card, the card's kind otherwise.
    static QString hwdecInterop(const QString& hwdec);

    // The defaults, adjusted to where the program runs: no picture on a
    // platform without OpenGL windows (offscreen), and the test overrides
    // QUORVI_MPV_VO=null / QUORVI_MPV_AO=null.
    static MpvOptions forThisProcess();
};

}  // namespace quorvi
