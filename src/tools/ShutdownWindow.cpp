/*
 * Runs the timed-shutdown window. Page 1 collects a mode and a time, and startPlan checks them
 * into the shared ShutdownPlan and starts the window's own countdown. follow() then switches to
 * page 2 and mirrors the countdown it is given through its lastMinute and ticked signals. A failed
 * power-off or a confirmed cancel turns page 2 into a closing notice and removes its buttons. The
 * 现行时间 timer keeps the clock label current.
 */
#include "tools/ShutdownWindow.h"

#include <QCheckBox>
#include <algorithm>

#include "platform/Services.h"

namespace quorvi {

namespace {
const QString kTitle = QStringLiteral("定时关机");
}

ShutdownWindow::ShutdownWindow(Services& services, ShutdownPlan& plan, ShutdownHooks hooks,
                               QWidget* parent)
    : QWidget(parent, Qt::Window),
      services_(services),
      plan_(plan),
      ui_(buildShutdownWindowDesign(this)),
      timed_(services, plan, hooks, ui_.倒计时, this) {
    setObjectName(QStringLiteral("ShutdownWindow"));
    // The window deletes itself on close, taking timed_ and its timer with it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing this tool never ends the program, even with MainWindow in the tray.
    setAttribute(Qt::WA_QuitOnClose, false);
    if (!hooks.trayIcon.isNull()) setWindowIcon(hooks.trayIcon);

    // The mode starts as TimeOfDay to match 方式_1, which the design checks. chooseTimeOfDay's early
    // return depends on this.
    plan_.mode = ShutdownPlan::TimeOfDay;
    showCurrentTime();
    ui_.页面->setCurrentWidget(ui_.页面1);

    connect(ui_.方式_1, &QRadioButton::clicked, this, &ShutdownWindow::chooseTimeOfDay);
    connect(ui_.方式_2, &QRadioButton::clicked, this, &ShutdownWindow::chooseDelay);
    connect(ui_.确定按钮, &QPushButton::clicked, this, &ShutdownWindow::startPlan);
    connect(ui_.确定按钮1, &QPushButton::clicked, this, &QWidget::close);
    connect(ui_.按钮1, &QPushButton::clicked, this, &QWidget::hide);
    connect(ui_.取消计划, &QPushButton::clicked, this, &ShutdownWindow::cancelPlan);
    connect(ui_.现行时间, &QTimer::timeout, this, &ShutdownWindow::clockTick);
    connect(ui_.录制结束后关机, &QCheckBox::toggled, this, &ShutdownWindow::afterRecordingChanged);
    connect(&timed_, &ShutdownCountdown::failed, this, &ShutdownWindow::showPowerOffFailure);
    ui_.现行时间->start();
}

void ShutdownWindow::showCurrentTime() {
    // An injected clock, when present, replaces the system time.
    const QDateTime now = services_.clock ? services_.clock->now() : QDateTime::currentDateTime();
    ui_.当前时间->setText(QStringLiteral("当前时间是：") +
                          now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void ShutdownWindow::clockTick() {
    showCurrentTime();
}

void ShutdownWindow::chooseTimeOfDay() {
    // plan_.mode is what tracks the radio buttons, so a second click on the chosen mode changes
    // nothing.
    if (plan_.mode == ShutdownPlan::TimeOfDay) return;
    ui_.提示语->setText(QStringLiteral("你想在什么时候让计算机关闭？"));
    ui_.标签3->setText(QStringLiteral("当"));
    ui_.标签6->setText(QStringLiteral("时关闭计算机"));
    // Keeping the box's maximum at hourLimit makes the box and timeIsValid accept the same hours.
    ui_.时->setMaximum(hourLimit(ShutdownPlan::TimeOfDay));
    plan_.mode = ShutdownPlan::TimeOfDay;
}

void ShutdownWindow::chooseDelay() {
    if (plan_.mode == ShutdownPlan::Delay) return;
    ui_.提示语->setText(QStringLiteral("你想过去多长时间后让计算机关闭？"));
    ui_.标签3->setText(QStringLiteral("过去"));
    ui_.标签6->setText(QStringLiteral("后关闭计算机"));
    ui_.时->setMaximum(hourLimit(ShutdownPlan::Delay));
    plan_.mode = ShutdownPlan::Delay;
}

void ShutdownWindow::startPlan() {
    hide();
    plan_.hours = leadingInteger(ui_.时->text());
    plan_.minutes = leadingInteger(ui_.分->text());
    plan_.seconds = leadingInteger(ui_.秒->text());
    if (!timeIsValid(plan_)) {
        MessageBoxRequest box;
        box.title = kTitle;
        box.text = invalidTimeText(plan_.mode);
        box.icon = MsgIcon::Warning;
        // The message has no parent because this window has just been hidden.
        services_.dialogs->message(nullptr, box);
        return;
    }
    if (plan_.mode == ShutdownPlan::TimeOfDay) {
        const QDateTime now =
            services_.clock ? services_.clock->now() : QDateTime::currentDateTime();
        // Only the time of day is used; the date plays no part.
        computeTimeOfDay(plan_, now.time());
    } else {
        computeDelay(plan_);
    }
    timed_.start(plan_.remaining);
    // follow() reads the remaining seconds from the countdown, so it must come after start.
    follow(timed_);
}

void ShutdownWindow::follow(ShutdownCountdown& countdown) {
    // Dropping the old connections leaves only one countdown feeding the page.
    for (const QMetaObject::Connection& c : followed_) disconnect(c);
    following_ = &countdown;
    followed_ = {
        connect(&countdown, &ShutdownCountdown::lastMinute, this, &ShutdownWindow::lastMinute),
        connect(&countdown, &ShutdownCountdown::ticked, this, &ShutdownWindow::showCount)};
    const int remaining = countdown.remaining();
    ui_.正在执行_提示文本_2->setText(QStringLiteral("·计算机将于") + QString::number(remaining) +
                                     QStringLiteral("后关闭。"));
    // Full at the start; a plan of 0 seconds too (a bar of range 0 to 0
    // would show as busy).
    ui_.倒计时_进度条->setMaximum(std::max(remaining, 1));
    // With remaining 0 the bar gets maximum 1 and value 1, so it shows full instead of busy.
    ui_.倒计时_进度条->setValue(std::max(remaining, 1));
    ui_.页面->setCurrentWidget(ui_.页面2);
}

void ShutdownWindow::countdownTick() {
    if (following_) following_->tick();
}

void ShutdownWindow::lastMinute() {
    ui_.正在执行_提示文本_2->setText(QStringLiteral("·计算机即将在60秒内关闭。请保存您的数据。"));
    // These widgets are QPointers and may already be deleted after a cancel or failure, hence the
    // checks.
    if (ui_.按钮1) ui_.按钮1->setEnabled(false);
}

void ShutdownWindow::showCount(int remaining) {
    ui_.倒计时_进度条->setValue(remaining);
    if (ui_.倒计时_提示文本)
        ui_.倒计时_提示文本->setText(QString::number(remaining) + QStringLiteral("秒"));
}

void ShutdownWindow::showPowerOffFailure(const QString& reason) {
    ui_.正在执行_分组框->setTitle(QStringLiteral("计划关机失败"));
    ui_.正在执行_提示文本_1->setText(QStringLiteral("·计算机未能关闭，本次计划已结束。"));
    ui_.正在执行_提示文本_2->setText(QStringLiteral("·要想重新设定计划，请重新开启定时关机窗口。"));
    // Each button is hidden at once and deleted later. Their QPointers then read null, so later
    // handlers skip them.
    for (QWidget* gone : {static_cast<QWidget*>(ui_.取消计划), static_cast<QWidget*>(ui_.按钮1)}) {
        if (!gone) continue;
        gone->hide();
        gone->deleteLater();
    }
    // Brings back a window hidden by startPlan or the hide button, so it can show the report.
    show();
    MessageBoxRequest box;
    box.title = kTitle;
    box.text = QStringLiteral("定时关机失败，计算机未能关闭。\r\n原因：") + reason;
    box.icon = MsgIcon::Warning;
    services_.dialogs->message(this, box);
}

void ShutdownWindow::cancelPlan() {
    MessageBoxRequest box;
    box.title = kTitle;
    box.text = QStringLiteral("你确定要取消当前的定时关机计划吗？");
    box.buttons = MsgButtons::OkCancel;
    box.icon = MsgIcon::Question;
    // Any answer but Ok leaves the plan running untouched.
    if (services_.dialogs->message(this, box) != MsgResult::Ok) return;
    // Only the followed countdown is cancelled, whether it is timed_ or the one running after the
    // last recording.
    if (following_) following_->cancel();
    ui_.正在执行_分组框->setTitle(QStringLiteral("计划关机被取消"));
    ui_.正在执行_提示文本_1->setText(QStringLiteral("·计划关机已被用户取消。"));
    ui_.正在执行_提示文本_2->setText(QStringLiteral("·要想重新设定计划，请重新开启定时关机窗口。"));
    // The cancel button is the sender of this event: removed once it returns.
    for (QWidget* gone : {static_cast<QWidget*>(ui_.取消计划), static_cast<QWidget*>(ui_.按钮1)}) {
        if (!gone) continue;
        gone->hide();
        gone->deleteLater();
    }
    if (ui_.倒计时_提示文本) {
        ui_.倒计时_提示文本->hide();
        ui_.倒计时_提示文本->deleteLater();
    }
}

}  // namespace quorvi
