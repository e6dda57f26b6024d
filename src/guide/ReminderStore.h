#pragma once
#include <QString>
#include <QVariantMap>
#include <vector>

#include "platform/SqliteFile.h"

namespace quorvi {

// A programme the user wants to be told of when it starts, with what it
// takes to switch to its channel.
struct Reminder {
    QString channel;          // the channel's guide key
    qint64 start = 0;         // seconds since the epoch, UTC
    QString title;            // the programme's
    QString channelName;      // as the list shows it
    QString link;             // the channel's play link
    QVariantMap loadOptions;  // the channel's player options (referrer, user agent)
    bool operator==(const Reminder&) const = default;
};

// The reminders in one SQLite file ($XDG_DATA_HOME/quorvi/reminders.db, WAL,
// each write its own transaction), kept apart from the guide's file, which
// is only a copy of what guides give. Used on the thread that made it.
class ReminderStore {
  public:
    static constexpr int kSchemaVersion = 1;

    explicit ReminderStore(const QString& path = {});
    ~ReminderStore();
    ReminderStore(const ReminderStore&) = delete;
    ReminderStore& operator=(const ReminderStore&) = delete;

    static QString defaultPath();
    bool isOpen() const { return open_; }

    // Every reminder, by start time.
    std::vector<Reminder> all() const;
    bool contains(const QString& channel, qint64 start) const;
    // Adds (or renews) a reminder; false when it was not stored.
    bool add(const Reminder& reminder);
    bool remove(const QString& channel, qint64 start);
    // Removes those starting before `at`; returns how many.
    int removeBefore(qint64 at);

  private:
    QString path_;
    SqliteFile file_;
    bool open_ = false;
};

}  // namespace quorvi
