#pragma once
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

#include "platform/SqliteFile.h"

namespace quorvi {

// A recording set for later: a channel (its name, link, section, the player
// options of its load and the channel list it is from) from a start time for
// a length.
struct RecordingPlan {
    qint64 id = 0;
    QString name;
    QString link;
    int section = 1;
    QVariantMap loadOptions;  // its headers: "referrer", "user-agent", "http-header-fields"
    QString channelList;      // the list's address; empty when none
    QDateTime start;
    int seconds = 0;
    // Recordings run on past the programme's planned end, which is seldom kept.
    static constexpr int kOverrunSeconds = 120;
    QDateTime end(int overrun = kOverrunSeconds) const {
        return start.addSecs(qint64(seconds) + overrun);
    }
};

// The recordings set for later in their own SQLite file
// ($XDG_DATA_HOME/quorvi/recordings.db) with a WAL journal: every change is
// its own transaction and survives the process being killed. A file that
// cannot be used leaves the plans in memory for this run (notice() says so).
class RecordingPlans {
  public:
    // 2: a plan keeps its channel's options and list.
    static constexpr int kSchemaVersion = 2;

    explicit RecordingPlans(const QString& path = {});
    ~RecordingPlans();
    RecordingPlans(const RecordingPlans&) = delete;
    RecordingPlans& operator=(const RecordingPlans&) = delete;

    static QString defaultPath();
    QString notice() const { return notice_; }

    // Every plan, the earliest start first.
    std::vector<RecordingPlan> all() const;
    // Stores a plan; its id, or nothing when the write failed or the plan's
    // address carries a provider account's password.
    std::optional<qint64> add(const RecordingPlan& plan);
    bool remove(qint64 id);

  private:
    SqliteFile file_;
    QString notice_;
};

// Whether one of `plans` that has not ended by `now` (with `overrun`
// seconds) starts before `until` (one under way included).
bool anyPlanDueBefore(const std::vector<RecordingPlan>& plans, const QDateTime& now,
                      const QDateTime& until, int overrun);

}  // namespace quorvi
