#pragma once
#include <QRect>
#include <QString>
#include <QtGlobal>

#include "tools/gif/GifFrameWriter.h"

namespace quorvi {

inline const QString kWholeScreenMode = QStringLiteral("全屏录制");
inline const QString kAreaMode = QStringLiteral("选区录制");

// The GIF recorder's program-wide state: it outlives the recorder window
// (the area chosen last stays for the next selection).
struct GifRecorderState {
    QString mode = kWholeScreenMode;
    // The chosen rectangle as dragged: left/top = press point, right/bottom =
    // last drag point (not reordered). In whole-screen mode left = top = 0.
    int left = 0, top = 0, right = 0, bottom = 0;
    int dragging = 0;
    int paused = 0;
    int frames = 0;
    // Frames taken while the encoder was still busy with earlier ones, and
    // so left out of the recording.
    int droppedFrames = 0;
    int hotkeyId = 0;
    // One for the whole run: begun at each recording start, cleared at each stop.
    GifFrameWriter encoder;

    // The area as a screen rectangle, right − left by bottom − top pixels,
    // normalised when it was dragged up or left.
    QRect area() const {
        return QRect(qMin(left, right), qMin(top, bottom), qAbs(right - left), qAbs(bottom - top));
    }
};

}  // namespace quorvi
