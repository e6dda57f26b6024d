/*
 * Refreshes the guides of each loaded channel list in the background, one list and one guide at a
 * time. A list's load, a changed guide setting or the single-shot timer queues a Job holding the
 * list's guide addresses; startNext() sends one address to importGuideInBackground(), and
 * finished() collects its result, moves to the job's next address or ends the job. Jobs wait in
 * queue_ while running_ holds the one in progress. After each job, and whenever lists change,
 * scheduleNext() sets the timer for the earliest list falling due.
 */
#include "guide/GuideRefresher.h"

#include <QSet>
#include <algorithm>
#include <chrono>

#include "platform/Clock.h"
#include "sources/ChannelLists.h"
#include "sources/PlaylistFetch.h"

namespace quorvi {

GuideRefresher::GuideRefresher(ChannelLists& lists, const Clock& clock, Options options,
                               QObject* parent)
    : QObject(parent), lists_(lists), clock_(clock), options_(std::move(options)) {
    connect(&lists_, &ChannelLists::listLoaded, this, &GuideRefresher::listLoaded);
    // A new setting is read at once when the list is known in this run.
    connect(&lists_, &ChannelLists::guideSettingChanged, this, [this](const QString& address) {
        // Only a list already loaded in this run is read again; an unloaded one gets the new
        // setting at its own load.
        if (lists_.playlist(lists_.indexOf(address))) listLoaded(address);
    });
    connect(&watcher_, &QFutureWatcher<GuideImportResult>::finished, this,
            &GuideRefresher::finished);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &GuideRefresher::refreshDue);
    // A list removed may leave nothing to refresh.
    connect(&lists_, &ChannelLists::listsChanged, this, &GuideRefresher::scheduleNext);
}

GuideRefresher::~GuideRefresher() {
    // The worker sees this within a programme or a second of its download,
    // and ends on its own; the window does not wait for it.
    cancel_->store(true);
    // Once cancelled, the worker's late result must not reach finished() on a destroyed object.
    watcher_.disconnect(this);
}

void GuideRefresher::refresh(const QString& address) {
    // Only marks the list: the refresh happens at its next listLoaded(), which removes the mark
    // and skips the freshness and If-Changed checks.
    if (!forced_.contains(address)) forced_.append(address);
}

QStringList GuideRefresher::sourcesOf(int index, QString* refused) const {
    const auto playlist = lists_.playlist(index);
    if (index < 0 || !playlist) return {};
    const ChannelListInfo& info = lists_.lists()[index];
    QStringList sources;
    // A list from the network names only network guides: a local path there
    // is not the user's, and is refused without being looked at.
    for (const QString& guide : playlist->guideAddresses) {
        // When several guides are refused, only the last one is reported.
        if (isNetworkAddress(info.address) && !isNetworkAddress(guide)) {
            if (refused) *refused = guide;
        } else if (!sources.contains(guide)) {
            sources.append(guide);
        }
    }
    // The user's own come after the list's.
    for (const QString& own : info.guideAddresses)
        if (!sources.contains(own)) sources.append(own);
    return sources;
}

void GuideRefresher::listLoaded(const QString& address) {
    const int index = lists_.indexOf(address);
    const auto playlist = lists_.playlist(index);
    if (index < 0 || !playlist) return;
    const ChannelListInfo& info = lists_.lists()[index];
    Job job;
    job.list = address;
    QString refused;
    job.sources = sourcesOf(index, &refused);
    if (!refused.isEmpty()) {
        lastStatus_ = QStringLiteral("网络上的频道列表不能使用本地节目指南：%1").arg(refused);
        emit problem(lastStatus_);
    }
    job.shiftHours = playlist->guideShiftHours + info.guideOffsetHours;
    job.forced = forced_.removeAll(address) > 0;
    const qint64 now = clock_.now().toSecsSinceEpoch();
    // A guide updated in the future (the clock went back) does not count as fresh.
    const bool fresh = !job.forced && info.guideUpdated > 0 &&
                       now - info.guideUpdated < kRefreshSeconds && now >= info.guideUpdated;
    // A list already running or queued is not queued twice, so repeated loads do not stack
    // imports.
    const bool waiting = (running_ && running_->list == address) ||
                         std::any_of(queue_.cbegin(), queue_.cend(),
                                     [&](const Job& queued) { return queued.list == address; });
    if (!job.sources.isEmpty() && !fresh && !waiting) {
        // Recording the try keeps scheduleNext() from firing again at once for a list whose guides
        // stored nothing and so never set guideUpdated.
        tried_.insert(address, now);
        queue_.push_back(std::move(job));
        if (!running_) startNext();
    }
    scheduleNext();
}

void GuideRefresher::refreshDue() {
    for (int i = 0; i < lists_.lists().size(); ++i)
        if (lists_.playlist(i)) listLoaded(lists_.lists()[i].address);
    scheduleNext();
}

void GuideRefresher::scheduleNext() {
    const qint64 now = clock_.now().toSecsSinceEpoch();
    std::optional<qint64> due;
    for (int i = 0; i < lists_.lists().size(); ++i) {
        if (!lists_.playlist(i) || sourcesOf(i).isEmpty()) continue;
        const ChannelListInfo& info = lists_.lists()[i];
        const qint64 last = std::max(info.guideUpdated, tried_.value(info.address));
        // A time later than now is taken as now: with kRefreshSeconds of 3600, a last of now+500
        // gives a due time of now+3600.
        const qint64 at = (last > now ? now : last) + kRefreshSeconds;
        due = due ? std::min(*due, at) : at;
    }
    // No list with guides: nothing a tick could refresh.
    if (!due) {
        timer_.stop();
        return;
    }
    // A due time already past waits 60 seconds instead of firing at once.
    const qint64 wait = std::clamp<qint64>(*due - now, 60, kRefreshSeconds);
    timer_.start(std::chrono::seconds(wait));
}

std::vector<Channel> GuideRefresher::wantedChannels() const {
    std::vector<Channel> out;
    QSet<QString> seen;
    for (int i = 0; i < lists_.lists().size(); ++i)
        if (const auto playlist = lists_.playlist(i))
            for (const Channel& c : playlist->channels) {
                // Channels are merged across lists by guide key, and the first list holding a key
                // supplies its Channel.
                const QString key = guideKey(c);
                if (seen.contains(key)) continue;
                seen.insert(key);
                out.push_back(c);
            }
    return out;
}

void GuideRefresher::startNext() {
    // When finished() calls this with running_ still set, it moves on to that job's next guide
    // instead of taking a new job.
    if (!running_) {
        if (queue_.empty()) {
            emit idle();
            return;
        }
        running_ = std::move(queue_.front());
        queue_.pop_front();
    }
    GuideImportRequest request;
    request.source = running_->sources[running_->next];
    request.channels = wantedChannels();
    // Choices from every list go into one map, so for a shared key a later list's choice replaces
    // an earlier one.
    for (const ChannelListInfo& info : lists_.lists())
        for (auto it = info.guideChoices.cbegin(); it != info.guideChoices.cend(); ++it)
            request.chosen.insert(it.key(), it.value());
    request.shiftHours = running_->shiftHours;
    request.maxBytes = options_.maxBytes;
    request.databasePath = options_.databasePath;
    request.downloadFolder = options_.downloadFolder;
    request.cancel = cancel_;
    // The guide's place in the job's sources is its rank, so where two guides overlap, the earlier
    // one wins.
    request.rank = running_->next;
    request.askIfChanged = !running_->forced;
    request.now = clock_.now().toSecsSinceEpoch();
    watcher_.setFuture(importGuideInBackground(std::move(request)));
}

void GuideRefresher::finished() {
    if (!running_) return;
    const GuideImportResult result = watcher_.result();
    running_->stored += result.stored;
    if (result.unchanged) ++running_->unchanged;
    // Only the job's first problem is kept and shown.
    if (running_->problem.isEmpty() && !result.problem.isEmpty())
        running_->problem = result.problem;
    if (result.stored > 0) emit guideChanged();
    if (++running_->next < running_->sources.size()) {
        startNext();
        return;
    }
    const Job done = std::move(*running_);
    running_.reset();
    const int index = lists_.indexOf(done.list);
    // A list whose guides gave nothing is tried again at its next load.
    if (index >= 0 && (done.stored > 0 || done.unchanged > 0))
        lists_.setGuideUpdated(index, clock_.now().toSecsSinceEpoch());
    // With no problem, 0 stored and 2 unchanged answers reads "no change"; 0 stored and none
    // unchanged reads as an update of 0 programmes.
    lastStatus_ = !done.problem.isEmpty() ? done.problem
                  : done.stored == 0 && done.unchanged > 0
                      ? QStringLiteral("节目指南没有变化")
                      : QStringLiteral("节目指南已更新：%1 个节目").arg(done.stored);
    if (!done.problem.isEmpty()) emit problem(done.problem);
    scheduleNext();
    // Takes the next queued job, or emits idle() when none is left.
    startNext();
}

}  // namespace quorvi
