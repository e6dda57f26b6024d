#pragma once
#include <QIcon>
#include <QWidget>
#include <functional>

#include "tools/ShutdownPlan.h"
#include "tools/ShutdownUi.h"

namespace quorvi {

struct Services;

// What the timed shutdown needs of the main window.
struct ShutdownHooks {
    // Makes the main window visible (it may be hidden in the tray).
    std::function<void()> showMainWindow;
    // The program's icon and the tray icon's normal tip.
    QIcon trayIcon;
    QString normalTrayTip;
};

// The timed-shutdown window: choose a time of day or a delay, then the plan
// runs hidden, counting down in the tray tip, and powers the machine off at 0
// (a refusal ends the plan and is reported).
// The countdown timer belongs to the window: closing it ends the plan.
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

  private:
    void showCurrentTime();
    void setTrayTip(const QString& tip);
    void requestPowerOff();
    // The system refused or could not power off: the plan ends, and the user
    // is told why in this window, a message box and a tray tip.
    void powerOffFailed(const QString& error);

    Services& services_;
    ShutdownPlan& plan_;
    ShutdownHooks hooks_;
    ShutdownUi ui_;
};

}  // namespace quorvi
