#pragma once
#include <QImage>
#include <QPoint>
#include <QSize>

namespace quorvi {

// The program's own 32 × 32 mouse pointer drawn into recorded frames: an
// arrow with a black outline and a white body, its tip at the top-left pixel,
// transparent around it.
const QImage& recorderPointer();

// One recorded frame: the captured picture drawn at (0, 0) on a canvas of
// `canvasSize` (black where the picture does not reach), with `pointer`'s
// top-left corner at `pointerAt` (canvas coordinates).
QImage composeFrame(const QImage& picture, QSize canvasSize, const QImage& pointer,
                    QPoint pointerAt);

}  // namespace quorvi
