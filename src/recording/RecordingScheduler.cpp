/*
 * Turns stored plans into recordings. reschedule() walks every plan, begins each one whose start
 * has come and arms a single-shot timer for the earliest later start. begin() gives a plan its own
 * hidden MpvCore and StreamRecorder, reloads the stream after errors and sets an end timer.
 * finish() tears these down, removes the plan and reschedules. running_ holds what each running
 * plan owns, keyed by plan id, and a plan in it is skipped by reschedule().
 */
#include "recording/RecordingScheduler.h"

#include <algorithm>
#include <limits>

#include "controls/MediaLinks.h"
#include "controls/mpv/MpvCore.h"
#include "recording/RecordingFiles.h"

namespace quorvi {

struct RecordingScheduler::Running {
    RecordingPlan plan;
    MpvCore* core = nullptr;  // deleted later: never inside its own signal
    std::unique_ptr<StreamRecorder> recorder;
    QTimer end;
    QTimer retry;
};

MpvOptions RecordingScheduler::hiddenPlayer() {
    MpvOptions o = MpvOptions::forThisProcess();
    o.video = false;
    o.audio = false;
    return o;
}

RecordingScheduler::RecordingScheduler(RecordingPlans& plans, Options options, QObject* parent)
    : QObject(parent), plans_(plans), options_(std::move(options)) {
    next_.setObjectName(QStringLiteral("预约录制时钟"));
    next_.setSingleShot(true);
    connect(&next_, &QTimer::timeout, this, &RecordingScheduler::reschedule);
}

RecordingScheduler::~RecordingScheduler() {
    for (auto& [id, r] : running_) {
        // The recorder goes first, while the core it records from still exists; the event loop
        // deletes the core only later.
        r->recorder.reset();
        r->core->deleteLater();
    }
}

std::optional<qint64> RecordingScheduler::add(const RecordingPlan& plan) {
    if (!isNetworkMediaLink(plan.link) || plan.seconds <= 0 || !plan.start.isValid())
        return std::nullopt;
    const std::optional<qint64> id = plans_.add(plan);
    if (id) {
        emit plansChanged();
        reschedule();
    }
    return id;
}

bool RecordingScheduler::cancel(qint64 id) {
    if (running_.count(id)) {
        // finish() also removes the stored plan and emits plansChanged, and Cancelled keeps
        // allEnded from being emitted.
        finish(id, {}, Ended::Cancelled);
        return true;
    }
    const bool removed = plans_.remove(id);
    if (removed) {
        emit plansChanged();
        reschedule();
    }
    return removed;
}

std::vector<qint64> RecordingScheduler::running() const {
    std::vector<qint64> ids;
    for (const auto& [id, r] : running_) ids.push_back(id);
    return ids;
}

std::vector<qint64> RecordingScheduler::missed() const {
    std::vector<qint64> ids;
    const QDateTime now = options_.now();
    for (const RecordingPlan& plan : plans_.all())
        if (!running_.count(plan.id) && plan.end(options_.overrunSeconds) <= now)
            ids.push_back(plan.id);
    return ids;
}

void RecordingScheduler::dismissMissed() {
    bool changed = false;
    for (const qint64 id : missed()) changed = plans_.remove(id) || changed;
    if (changed) emit plansChanged();
}

StreamRecorder* RecordingScheduler::recorder(qint64 id) const {
    const auto it = running_.find(id);
    return it == running_.end() ? nullptr : it->second->recorder.get();
}

void RecordingScheduler::reschedule() {
    next_.stop();
    const QDateTime now = options_.now();
    std::optional<QDateTime> next;
    for (const RecordingPlan& plan : plans_.all()) {
        if (running_.count(plan.id)) continue;
        if (plan.end(options_.overrunSeconds) <= now) {
            // Its time passed while the program was not running: kept to be
            // shown as missed.
            continue;
        } else if (plan.start <= now) {
            begin(plan);
        } else if (!next || plan.start < *next) {
            next = plan.start;
        }
    }
    if (next) {
        // The wait is capped at a day. For a plan three days ahead the timer fires after
        // 86,400,000 ms, and reschedule() simply measures again.
        const qint64 ms = std::clamp<qint64>(now.msecsTo(*next), 0, 24 * 3600 * 1000);
        next_.start(int(ms));
    }
}

void RecordingScheduler::begin(const RecordingPlan& plan) {
    if (options_.recorder.folder.isEmpty()) options_.recorder.folder = recordingFolder();
    auto r = std::make_unique<Running>();
    r->plan = plan;
    r->core = new MpvCore(options_.player);
    r->recorder = std::make_unique<StreamRecorder>(options_.recorder);
    const qint64 id = plan.id;
    MpvCore* core = r->core;
    StreamRecorder* recorder = r->recorder.get();
    // Recording begins once the stream is open.
    connect(core, &MpvCore::fileLoaded, recorder, [recorder, core, name = plan.name] {
        // A reload after a retry loads the file again; a recorder that is already running is left
        // to carry on.
        if (!recorder->isRecording()) recorder->start(core, name);
    });
    // A stream that broke off is opened again while the plan lasts.
    r->retry.setSingleShot(true);
    r->retry.setInterval(options_.retrySeconds * 1000);
    connect(&r->retry, &QTimer::timeout, core,
            [core, link = plan.link, options = plan.loadOptions] { core->load(link, options); });
    QTimer* retry = &r->retry;
    connect(core, &MpvCore::fileEnded, retry, [retry](MpvCore::EndReason reason, int) {
        // Only an error end retries. The retry timer is single-shot, so each error gives one new
        // load after retrySeconds.
        if (reason == MpvCore::EndReason::Error) retry->start();
    });
    connect(recorder, &StreamRecorder::stopped, this, [this, id](const QString& message) {
        // A finite programme played to its end, or the disk ran low.
        QMetaObject::invokeMethod(
            this, [this, id, message] { finish(id, message); }, Qt::QueuedConnection);
    });
    r->end.setSingleShot(true);
    // The wait is clamped to int, which caps it at about 24.8 days. An end already past gives 0,
    // so the plan finishes at the next turn of the event loop.
    const qint64 ms = std::clamp<qint64>(options_.now().msecsTo(plan.end(options_.overrunSeconds)),
                                         0, std::numeric_limits<int>::max());
    r->end.start(int(ms));
    connect(&r->end, &QTimer::timeout, this, [this, id] { finish(id, {}); });
    core->load(plan.link, plan.loadOptions);
    running_[id] = std::move(r);
    emit recordingStarted(id);
}

void RecordingScheduler::finish(qint64 id, const QString& message, Ended how) {
    const auto it = running_.find(id);
    if (it == running_.end()) return;
    // The entry is taken out of running_ first, so a second finish for the same id returns at
    // once.
    std::unique_ptr<Running> r = std::move(it->second);
    running_.erase(it);
    // The recorder's stopped signal no longer reaches this scheduler, so stop() below cannot queue
    // another finish.
    r->recorder->disconnect(this);
    r->recorder->stop();
    r->core->stop();
    // The recorder finishes its last file when the player says it is written.
    StreamRecorder* recorder = r->recorder.release();
    // Parented to the core, the recorder lives until the core is deleted and still receives the
    // player's close of its last file.
    recorder->setParent(r->core);
    r->core->deleteLater();
    plans_.remove(id);
    emit plansChanged();
    emit recordingEnded(id, message);
    // After reschedule(), any plan due now is already running, which blocks allEnded. A recording
    // ending at 21:02 with the next plan at 21:08 gives no allEnded; with the next plan at 22:00
    // it does.
    reschedule();
    // A recording the user cancelled has not ended by itself. Plans for much
    // later do not count: a shutdown after this recording must not wait for
    // tomorrow's.
    if (how == Ended::Itself && running_.empty() &&
        !anyPlanDueBefore(plans_.all(), options_.now(), options_.now().addSecs(kSoonSeconds),
                          options_.overrunSeconds))
        emit allEnded();
}

}  // namespace quorvi
