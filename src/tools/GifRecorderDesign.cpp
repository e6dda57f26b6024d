// GifRecorderWindow as designed: units, geometry, captions, initial state.

#include "platform/ui/DesignUnits.h"
#include "platform/ui/SizeLimiter.h"
#include "tools/GifRecorderUi.h"

namespace quorvi {

namespace {

using design::button;
using design::timer;
using design::unit;

// The text is plain, so any markup in it is shown as typed; it is anchored top-left, and callers
// change the vertical alignment where they need to.
QLabel* label(QWidget* parent, const char* name, QRect geometry, const QString& text) {
    auto* l = unit<QLabel>(parent, name, geometry);
    l->setText(text);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

}  // namespace

GifRecorderUi buildGifRecorderDesign(QWidget* window) {
    GifRecorderUi ui;
    window->setObjectName(QStringLiteral("GifRecorderWindow"));
    window->setWindowTitle(kGifRecorderCaption);
    // The design sizes include the window frame, so subtracting SizeLimiter's frame constants
    // leaves the fixed client size.
    window->setFixedSize(341 - SizeLimiter::kFrameWidth, 199 - SizeLimiter::kFrameHeight);

    ui.按钮1 = button(window, "按钮1", {8, 8, 88, 35}, QStringLiteral("全屏录制"));
    ui.按钮2 = button(window, "按钮2", {104, 8, 88, 35}, QStringLiteral("选区录制"));
    ui.按钮3 = button(window, "按钮3", {8, 120, 88, 35}, QStringLiteral("停止并保存"));
    // Stop-and-save starts disabled until a recording has started.
    ui.按钮3->setEnabled(false);
    ui.标签3 = label(window, "标签3", {220, 10, 45, 24}, QStringLiteral("毫秒/帧"));
    ui.标签3->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    ui.组合框1 = unit<QComboBox>(window, "组合框1", {269, 11, 57, 22});
    ui.组合框1->setEditable(true);
    // The box can be typed into, but a typed interval is never added to the list; readInterval
    // reads the text as it stands when a recording starts.
    ui.组合框1->setInsertPolicy(QComboBox::NoInsert);
    ui.组合框1->addItems({QStringLiteral("1400"), QStringLiteral("1200"), QStringLiteral("1000"),
                          QStringLiteral("800"), QStringLiteral("600"), QStringLiteral("400"),
                          QStringLiteral("200")});
    // The default is 800 ms per frame.
    ui.组合框1->setCurrentText(QStringLiteral("800"));

    ui.标签1 = label(window, "标签1", {8, 44, 317, 68}, QString());
    ui.标签1->setWordWrap(true);
    ui.标签4 = label(window, "标签4", {258, 120, 56, 32}, QStringLiteral("帧数：0"));
    ui.标签4->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Beside the frame count: frames the encoder could not take in time.
    ui.丢帧标签 = label(window, "丢帧标签", {100, 120, 112, 32}, QString());
    ui.丢帧标签->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // It stays hidden until showDroppedFrames finds a count above zero.
    ui.丢帧标签->setVisible(false);
    ui.标签2 = label(window, "标签2", {217, 120, 32, 32}, QStringLiteral("热键事件"));
    ui.标签2->setVisible(false);
    ui.画板1 = unit<Canvas>(window, "画板1", {305, 87, 29, 24});
    ui.画板1->setVisible(false);

    // The interval is 0 here; startRecording starts the timer with the interval read from 组合框1,
    // and PreciseTimer keeps the ticks close to it.
    ui.时钟1 = timer(window, "时钟1", 0);
    ui.时钟1->setTimerType(Qt::PreciseTimer);
    return ui;
}

}  // namespace quorvi
