#pragma once
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "controls/mpv/MpvOptions.h"
#include "recording/RecordingPlans.h"
#include "recording/StreamRecorder.h"

namespace quorvi {

class MpvCore;

// Runs the recordings set for later. One single-shot timer waits for the next
// start only. At a plan's start its channel is recorded in a hidden player of
// its own (a second player core without picture or sound), so whatever the
// user watches goes on untouched, until the plan's end plus two minutes; a
// stream that breaks off is opened again until then. A plan is removed once
// its recording has ended; a plan whose time has passed while the program was
// not running is kept as missed until the user has seen it (dismissMissed),
// one under way is joined.
class RecordingScheduler : public QObject {
    Q_OBJECT
  public:
    struct Options {
        StreamRecorder::Options recorder;
        MpvOptions player = hiddenPlayer();
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        // Seconds before a broken-off stream is opened again.
        int retrySeconds = 5;
        // Seconds recorded past a plan's length.
        int overrunSeconds = RecordingPlan::kOverrunSeconds;
    };
    static MpvOptions hiddenPlayer();
    // Plans that start within this long after a recording ended count as
    // still to come.
    static constexpr int kSoonSeconds = 10 * 60;

    RecordingScheduler(RecordingPlans& plans, Options options, QObject* parent = nullptr);
    ~RecordingScheduler() override;

    std::vector<RecordingPlan> plans() const { return plans_.all(); }
    // Adds a plan (its id), nothing when it cannot be kept or its link is not
    // a network stream.
    std::optional<qint64> add(const RecordingPlan& plan);
    // Cancels a plan, ending its recording when it runs.
    bool cancel(qint64 id);
    // Plans whose recording runs now.
    std::vector<qint64> running() const;
    // Plans whose time passed while the program was not running.
    std::vector<qint64> missed() const;
    // The missed plans have been shown: they go.
    void dismissMissed();
    // Arms the timer for the next start (and starts what is due now).
    void reschedule();
    QTimer& nextStart() { return next_; }
    // The recorder of a running plan (null when it does not run).
    StreamRecorder* recorder(qint64 id) const;

  signals:
    void plansChanged();
    void recordingStarted(qint64 id);
    // A plan's recording has ended (`message` says why when it ended early).
    void recordingEnded(qint64 id, const QString& message);
    // The last recording running has ended by itself (not cancelled) and no
    // plan starts within kSoonSeconds.
    void allEnded();

  private:
    struct Running;
    void startDue();
    void begin(const RecordingPlan& plan);
    enum class Ended { Itself, Cancelled };
    void finish(qint64 id, const QString& message, Ended how = Ended::Itself);

    RecordingPlans& plans_;
    Options options_;
    QTimer next_;
    std::map<qint64, std::unique_ptr<Running>> running_;
};

}  // namespace quorvi
