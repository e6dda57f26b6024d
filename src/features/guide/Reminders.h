#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "guide/ReminderStore.h"

class QWidget;

namespace quorvi {

class Clock;
class Dialogs;
class Tray;

// The user's programme reminders: kept in the reminder file, told at the
// programme's start by a balloon tip of the tray (clicking it switches to the
// channel) or, without a tray, by a question whose "是" switches. One
// single-shot timer waits for the next reminder only. Reminders whose start
// passed while the program was closed are dropped at start.
class Reminders : public QObject {
    Q_OBJECT
  public:
    using Switch = std::function<void(const Reminder&)>;
    struct Parts {
        QWidget* window = nullptr;
        Clock& clock;
        Dialogs& dialogs;
        Tray* tray = nullptr;  // none: the question is asked instead
        Switch switchTo;
    };
    // `path`: the reminder file (empty: ReminderStore::defaultPath()).
    explicit Reminders(Parts parts, const QString& path = {}, QObject* parent = nullptr);
    ~Reminders() override;

    bool contains(const QString& channel, qint64 start) const;
    // Sets the reminder, or removes it when it is set; false when not kept.
    bool toggle(const Reminder& reminder);
    std::vector<Reminder> all() const { return store_.all(); }

    // The timer of the next reminder; its handler, `due`, tells every
    // reminder whose time has come.
    QTimer& timer() { return timer_; }
    void due();

  signals:
    // A reminder was set, removed or told.
    void changed();
    // A reminder was told.
    void told(const quorvi::Reminder& reminder);

  private:
    void arm();
    void tell(const Reminder& reminder);

    QWidget* window_;
    Clock& clock_;
    Dialogs& dialogs_;
    QPointer<Tray> tray_;
    Switch switchTo_;
    ReminderStore store_;
    QTimer timer_;
    std::optional<Reminder> balloon_;  // the reminder of the last balloon tip
};

}  // namespace quorvi
