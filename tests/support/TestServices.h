#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <memory>

#include "platform/Services.h"
#include "support/DialogsDouble.h"

namespace quorvi::test {

// A tray that records instead of showing an icon (Xvfb and offscreen have no tray host).
class RecordingTray : public Tray {
  public:
    void add(const QIcon& icon, const QString& tip) override {
        added = true;
        this->icon = icon;
        tip_ = tip;
    }
    QString toolTip() const override { return tip_; }
    void setToolTip(const QString& tip) override { tip_ = tip; }
    void showBalloon(const QString& title, const QString& text) override {
        balloons << (title + "|" + text);
    }
    void remove() override { added = false; }
    bool added = false;
    QIcon icon;
    QStringList balloons;

  private:
    QString tip_;
};

// A shell that records what it was asked instead of opening browsers or ending processes.
class RecordingShell : public Shell {
  public:
    void openUrl(const QString& address) override { opened << address; }
    int endProcessesByName(const QString& name) override {
        ended << name;
        return 0;
    }
    QStringList opened;
    QStringList ended;
};

// A power service that records the requests instead of powering anything off,
// and answers each with `outcome` (later, like the real one).
class RecordingPower : public QObject, public Power {
  public:
    void powerOff(Done done) override;
    int requests = 0;
    PowerOffOutcome outcome{true, {}};
};

// A clock that shows the time it was set to.
class ManualClock : public Clock {
  public:
    QDateTime now() const override { return time; }
    QDateTime time{QDate(2026, 1, 1), QTime(12, 0, 0)};
};

// Services for window tests: real http, shell stand-in that records, scripted dialogs.
struct TestServices {
    Services services;
    std::shared_ptr<DialogsDouble> dialogs = std::make_shared<DialogsDouble>();
    std::shared_ptr<RecordingTray> tray = std::make_shared<RecordingTray>();
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    std::shared_ptr<RecordingPower> power = std::make_shared<RecordingPower>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

    TestServices();
};

// Processes events until `done` holds or `timeoutMs` passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace quorvi::test
