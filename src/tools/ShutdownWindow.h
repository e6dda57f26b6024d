#pragma once
#include <QPointer>
#include <QWidget>

#include "tools/ShutdownCountdown.h"
#include "tools/ShutdownPlan.h"
#include "tools/ShutdownUi.h"

namespace quorvi {

struct Services;

// The timed-shutdown window: choose a time of day or a delay, then the plan
// runs hidden, counting down in the tray tip, and powers the machine off at 0
// (a refusal ends the plan and is reported).
// The countdown timer belongs to the window: closing it ends the plan. The
// window also shows the plan after the last recording, whose countdown is
// not its own and goes on when it closes.
class ShutdownWindow : public QWidget {
    Q_OBJECT
  public:
    ShutdownWindow(Services& services, ShutdownPlan& plan, ShutdownHooks hooks,
                   QWidget* parent = nullptr);

    const ShutdownUi& ui() const { return ui_; }

    // The design's events; public so that their handlers can be driven directly.
    void chooseTimeOfDay();  // 方式_1 clicked
    void chooseDelay();      // 方式_2 clicked
    void startPlan();        // 确定按钮
    void cancelPlan();       // 取消计划
    void clockTick();        // 现行时间
    void countdownTick();    // 倒计时

    // Shows `countdown` on the running page from now on (the timed plan's own
    // or the plan after the last recording).
    void follow(ShutdownCountdown& countdown);
    ShutdownCountdown* following() const { return following_; }
    // The power-off failed and the plan has ended: the user is told why in
    // this window and a message box.
    void showPowerOffFailure(const QString& reason);

  signals:
    // "录制结束后关机" was ticked or cleared.
    void afterRecordingChanged(bool on);

  private:
    void showCurrentTime();
    void lastMinute();
    void showCount(int remaining);

    Services& services_;
    ShutdownPlan& plan_;
    ShutdownUi ui_;
    ShutdownCountdown timed_;
    QPointer<ShutdownCountdown> following_;
    QList<QMetaObject::Connection> followed_;
};

}  // namespace quorvi
