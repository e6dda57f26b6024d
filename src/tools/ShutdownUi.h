#pragma once
// ShutdownWindow's units, each named as in its design. Built in one place by
// buildShutdownWindowDesign().

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

#include "platform/ui/SpinEdit.h"

namespace quorvi {

struct ShutdownUi {
    // The pages, switched only by the program: their tab strip lies outside
    // the window, so a stack of two pages stands in for the tab control.
    QStackedWidget* 页面 = nullptr;
    QWidget* 页面1 = nullptr;
    QWidget* 页面2 = nullptr;

    // Page 1: choosing the mode and the time.
    QGroupBox* 方式_分组框 = nullptr;
    QRadioButton* 方式_1 = nullptr;
    QRadioButton* 方式_2 = nullptr;
    QLabel* 提示语 = nullptr;
    QLabel* 当前时间 = nullptr;
    QTimer* 现行时间 = nullptr;
    QLabel* 标签3 = nullptr;
    SpinEdit* 时 = nullptr;
    QLabel* 标签4 = nullptr;
    QLabel* 标签1 = nullptr;
    SpinEdit* 分 = nullptr;
    QLabel* 标签5 = nullptr;
    QLabel* 标签2 = nullptr;
    SpinEdit* 秒 = nullptr;
    QLabel* 标签7 = nullptr;
    QLabel* 标签6 = nullptr;
    QPushButton* 确定按钮 = nullptr;
    QPushButton* 确定按钮1 = nullptr;
    // Added to the design: power off once the last scheduled recording ends.
    QCheckBox* 录制结束后关机 = nullptr;

    // Page 2: the running plan. The cancel and hide buttons and the countdown
    // text are removed when the plan is cancelled.
    QGroupBox* 正在执行_分组框 = nullptr;
    QLabel* 正在执行_提示文本_1 = nullptr;
    QLabel* 正在执行_提示文本_2 = nullptr;
    QProgressBar* 倒计时_进度条 = nullptr;
    QPointer<QLabel> 倒计时_提示文本;
    QTimer* 倒计时 = nullptr;
    QPointer<QPushButton> 取消计划;
    QPointer<QPushButton> 按钮1;
};

// Builds the design's units inside `window` (whose client size it also sets).
ShutdownUi buildShutdownWindowDesign(QWidget* window);

}  // namespace quorvi
