#pragma once
#include <QIcon>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "tools/ShutdownPlan.h"

namespace quorvi {

struct Services;

// What the shutdown countdown needs of the main window.
struct ShutdownHooks {
    // Makes the main window visible (it may be hidden in the tray).
    std::function<void()> showMainWindow;
    // The program's icon and the tray icon's normal tip.
    QIcon trayIcon;
    QString normalTrayTip;
};

// The countdown of a shutdown plan: every second the tray tip shows the
// seconds left and, in the last minute, the main window is brought back; at 0
// the machine is powered off through the power service, asked once. A refusal
// ends the countdown, puts the normal tray tip back and says why in a tray
// balloon and through failed().
// A timed plan counts on its window's design timer and ends with the window;
// the plan after the last recording counts on a timer of its own.
class ShutdownCountdown : public QObject {
    Q_OBJECT
  public:
    // `timer`: the timer that drives the count; none: one of its own.
    ShutdownCountdown(Services& services, ShutdownPlan& plan, ShutdownHooks hooks,
                      QTimer* timer = nullptr, QObject* parent = nullptr);

    // Counts down from `seconds`, one tick a second.
    void start(int seconds);
    // Ends the count without a shutdown; the tray tip becomes the normal one.
    void cancel();
    bool isRunning() const { return timer_->isActive(); }
    int remaining() const { return plan_.remaining; }
    QTimer& timer() { return *timer_; }

    // One second has passed.
    void tick();

  signals:
    // Less than a minute is left (every tick from then on, before the tray tip).
    void lastMinute();
    // The count after a tick, once the tray tip shows it.
    void ticked(int remaining);
    // The power-off was refused or failed: the count has ended.
    void failed(const QString& reason);

  private:
    void setTrayTip(const QString& tip);
    void requestPowerOff();
    void powerOffFailed(const QString& error);

    Services& services_;
    ShutdownPlan& plan_;
    ShutdownHooks hooks_;
    QTimer* timer_;
};

}  // namespace quorvi
