#pragma once
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "platform/CommonDialog.h"
#include "platform/ui/Canvas.h"

namespace quorvi {

// GifRecorderWindow's units, each named as in its design.
struct GifRecorderUi {
    QPushButton* 按钮1 = nullptr;  // whole screen
    QPushButton* 按钮2 = nullptr;  // area
    QPushButton* 按钮3 = nullptr;  // stop and save
    QLabel* 标签3 = nullptr;
    QComboBox* 组合框1 = nullptr;  // milliseconds per frame
    QLabel* 标签1 = nullptr;       // hint
    QLabel* 标签4 = nullptr;       // frame count
    QLabel* 丢帧标签 = nullptr;    // frames dropped (shown once there are any)
    QLabel* 标签2 = nullptr;       // hotkey receiver (hidden)
    Canvas* 画板1 = nullptr;       // frame canvas (hidden)
    QTimer* 时钟1 = nullptr;       // capture timer
};

inline const QString kGifRecorderCaption = QStringLiteral("QUORVI GIF录制");
inline const QString kGifSaveFilter = QStringLiteral("GIF图片(*.gif)|*.gif");

// Builds the design on `window` (client area 331 × 159 for the 341 × 199 window).
GifRecorderUi buildGifRecorderDesign(QWidget* window);

}  // namespace quorvi
