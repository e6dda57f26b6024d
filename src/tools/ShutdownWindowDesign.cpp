// ShutdownWindow as designed: every unit with its kind, container, geometry,
// caption and initial state.

#include "platform/ui/DesignUnits.h"
#include "platform/ui/SizeLimiter.h"
#include "tools/ShutdownUi.h"

namespace quorvi {

namespace {

using design::button;
using design::timer;
using design::unit;

// Creates a labelled unit. With no text given it starts empty, to be filled in later by the
// window.
QLabel* label(QWidget* parent, const char* name, QRect geometry, const QString& text = {}) {
    auto* l = unit<QLabel>(parent, name, geometry);
    l->setText(text);
    return l;
}

// Every edit box starts at 0, with a range from 0 up to the given maximum.
SpinEdit* spinEdit(QWidget* parent, const char* name, QRect geometry, int maximum) {
    auto* e = unit<SpinEdit>(parent, name, geometry);
    e->setRange(0, maximum);
    e->setText(QStringLiteral("0"));
    return e;
}

}  // namespace

ShutdownUi buildShutdownWindowDesign(QWidget* window) {
    ShutdownUi ui;
    // The design's sizes include the window frame, so subtracting the frame leaves the client
    // size.
    window->resize(484 - SizeLimiter::kFrameWidth, 256 - SizeLimiter::kFrameHeight);
    window->setWindowTitle(QStringLiteral("QUORVI网络电影电视-定时关机"));

    // The negative origin moves the pages up and left. Everything placed below is in page
    // coordinates, as in the design.
    ui.页面 = unit<QStackedWidget>(window, "页面", {-10, -23, 500, 370});
    ui.页面1 = new QWidget;
    ui.页面1->setObjectName(QStringLiteral("页面1"));
    ui.页面2 = new QWidget;
    ui.页面2->setObjectName(QStringLiteral("页面2"));
    // addWidget makes each page a child of the stack, in the order 页面1 and then 页面2.
    ui.页面->addWidget(ui.页面1);
    ui.页面->addWidget(ui.页面2);
    ui.页面->setCurrentWidget(ui.页面1);

    QWidget* page = ui.页面1;
    ui.方式_分组框 = unit<QGroupBox>(page, "方式_分组框", {25, 31, 440, 166});
    ui.方式_分组框->setTitle(QStringLiteral("关机方式"));
    QWidget* group = ui.方式_分组框;
    ui.方式_1 = unit<QRadioButton>(group, "方式_1", {14, 18, 208, 16});
    ui.方式_1->setText(QStringLiteral("指定时间关机"));
    // 方式_1 starts checked, matching the TimeOfDay mode the window constructor sets.
    ui.方式_1->setChecked(true);
    ui.方式_2 = unit<QRadioButton>(group, "方式_2", {14, 42, 208, 16});
    ui.方式_2->setText(QStringLiteral("倒计时关机"));
    ui.提示语 =
        label(group, "提示语", {16, 70, 408, 24}, QStringLiteral("你想在什么时候让计算机关闭？"));
    ui.当前时间 = label(group, "当前时间", {32, 102, 232, 16});
    // Ticks once a second; the window connects and starts it.
    ui.现行时间 = timer(group, "现行时间", 1000);
    ui.标签3 = label(group, "标签3", {32, 131, 38, 16}, QStringLiteral("当"));
    // 23 equals hourLimit(TimeOfDay); chooseDelay later raises it to 71.
    ui.时 = spinEdit(group, "时", {61, 126, 40, 24}, 23);
    ui.标签4 = label(group, "标签4", {125, 126, 16, 24}, QStringLiteral("时"));
    ui.标签1 = label(group, "标签1", {133, 126, 8, 24}, QStringLiteral(":"));
    ui.分 = spinEdit(group, "分", {145, 126, 40, 24}, 59);
    ui.标签5 = label(group, "标签5", {208, 126, 16, 24}, QStringLiteral("分"));
    ui.标签2 = label(group, "标签2", {212, 126, 8, 24}, QStringLiteral(":"));
    ui.秒 = spinEdit(group, "秒", {226, 126, 40, 24}, 59);
    ui.标签7 = label(group, "标签7", {288, 126, 16, 24}, QStringLiteral("秒"));
    ui.标签6 = label(group, "标签6", {316, 126, 82, 24}, QStringLiteral("时关闭计算机"));
    ui.确定按钮 = button(page, "确定按钮", {345, 201, 120, 32}, QStringLiteral("开始定时关机"));
    ui.确定按钮1 = button(page, "确定按钮1", {220, 201, 120, 32}, QStringLiteral("暂不定时关机"));
    // The checkbox sits on the page, not in the group box; the window only forwards its toggles as
    // afterRecordingChanged.
    ui.录制结束后关机 = unit<QCheckBox>(page, "录制结束后关机", {35, 207, 175, 20});
    ui.录制结束后关机->setText(QStringLiteral("录制结束后关机"));

    page = ui.页面2;
    ui.正在执行_分组框 = unit<QGroupBox>(page, "正在执行_分组框", {12, 31, 472, 149});
    ui.正在执行_分组框->setTitle(QStringLiteral("计划执行中"));
    group = ui.正在执行_分组框;
    ui.正在执行_提示文本_1 =
        label(group, "正在执行_提示文本_1", {13, 21, 432, 18},
              QStringLiteral("·计划已开始执行。要取消此计划，请单击“取消计划”按钮。"));
    // Empty until follow() writes the seconds left into it.
    ui.正在执行_提示文本_2 = label(group, "正在执行_提示文本_2", {13, 39, 448, 24});
    ui.倒计时_进度条 = unit<QProgressBar>(group, "倒计时_进度条", {44, 108, 220, 15});
    ui.倒计时_进度条->setTextVisible(false);
    // Stored in a QPointer so the window can tell when cancelPlan has removed it.
    ui.倒计时_提示文本 = label(group, "倒计时_提示文本", {269, 108, 64, 15});
    ui.倒计时 = timer(group, "倒计时", 0);
    // The two buttons sit on page 2 itself, outside the group box. Cancel and failure remove them,
    // while the group's texts stay and are rewritten.
    ui.取消计划 = button(page, "取消计划", {271, 190, 136, 32}, QStringLiteral("取消计划关机"));
    ui.按钮1 = button(page, "按钮1", {418, 190, 64, 32}, QStringLiteral("隐藏窗口"));
    return ui;
}

}  // namespace quorvi
