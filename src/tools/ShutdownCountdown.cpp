/*
 * Counts a shutdown plan down once a second, on a given timer or one of its own, keeping the
 * seconds left and the power-off flag in the shared ShutdownPlan. Each tick updates the tray tip,
 * and at 0 the power service is asked to power off. A missing service or a refusal stops the
 * timer, restores the normal tray tip, shows a balloon and emits failed().
 */
#include "tools/ShutdownCountdown.h"

#include <QPointer>

#include "platform/Services.h"

namespace quorvi {

ShutdownCountdown::ShutdownCountdown(Services& services, ShutdownPlan& plan, ShutdownHooks hooks,
                                     QTimer* timer, QObject* parent)
    : QObject(parent),
      services_(services),
      plan_(plan),
      hooks_(std::move(hooks)),
      timer_(timer ? timer : new QTimer(this)) {
    connect(timer_, &QTimer::timeout, this, &ShutdownCountdown::tick);
}

void ShutdownCountdown::start(int seconds) {
    plan_.remaining = seconds;
    // The flag is reset, so a restarted plan asks again when it reaches 0.
    plan_.powerOffRequested = false;
    timer_->setInterval(1000);
    timer_->start();
}

void ShutdownCountdown::cancel() {
    timer_->stop();
    timer_->setInterval(0);
    setTrayTip(hooks_.normalTrayTip);
}

void ShutdownCountdown::tick() {
    // The count stops at 0: a plan that starts there asks on its first tick.
    if (plan_.remaining > 0) plan_.remaining -= 1;
    // From a start(60), the first tick leaves 59, which is already the last minute.
    if (plan_.remaining < 60) {
        if (hooks_.showMainWindow) hooks_.showMainWindow();
        emit lastMinute();
    }
    setTrayTip(QStringLiteral("QUORVI网络电影电视\r\n定时关机-计划执行中\r\n倒计时:") +
               QString::number(plan_.remaining) + QStringLiteral("秒"));
    emit ticked(plan_.remaining);
    // At 0 the power-off is asked for once; later ticks could change nothing.
    if (plan_.remaining == 0 && !plan_.powerOffRequested) {
        // The timer stops before the request, so no further tick runs.
        timer_->stop();
        requestPowerOff();
    }
}

void ShutdownCountdown::requestPowerOff() {
    plan_.powerOffRequested = true;
    if (!services_.power) {
        powerOffFailed(QStringLiteral("no power service"));
        return;
    }
    // The outcome may arrive after this countdown is gone; the QPointer is then null and the
    // outcome is dropped.
    QPointer<ShutdownCountdown> self(this);
    services_.power->powerOff([self](const PowerOffOutcome& outcome) {
        // An accepted outcome changes nothing, since the timer has already stopped.
        if (self && !outcome.accepted) self->powerOffFailed(outcome.error);
    });
}

void ShutdownCountdown::powerOffFailed(const QString& error) {
    const QString reason = powerOffFailureReason(error);
    timer_->stop();
    setTrayTip(hooks_.normalTrayTip);
    if (services_.tray)
        services_.tray->showBalloon(QStringLiteral("定时关机"),
                                    QStringLiteral("计算机未能关闭：") + reason);
    emit failed(reason);
}

void ShutdownCountdown::setTrayTip(const QString& tip) {
    // The tip is set by adding the tray icon again with the new tip.
    if (services_.tray) services_.tray->add(hooks_.trayIcon, tip);
}

}  // namespace quorvi
