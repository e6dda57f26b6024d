#pragma once
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>

#include "guide/GuideImport.h"

namespace quorvi {

class ChannelLists;
class Clock;

// Keeps the guides of the user's channel lists read: when a list with guides
// (its url-tvg ones, then the user's own) is loaded and they were last read
// 12 hours ago or more, every 12 hours while the program runs, or after
// "刷新" of the list, its guides are read one after another on a worker
// thread, only one import at a time; where two of them give a channel
// programmes at the same time, the one named first wins. A guide from the
// network that did not change since it was last read (ETag, Last-Modified)
// is not downloaded again, except after "刷新". The channels kept are those
// of all the user's lists read during this run; the times move by the
// list's tvg-shift plus the user's offset. After each import the guide's
// programmes past their channel's keeping time are removed.
//
// The 12-hour timer runs only while a list with guides has been read.
//
// Going away cancels a running import without waiting for it.
class GuideRefresher : public QObject {
    Q_OBJECT
  public:
    static constexpr qint64 kRefreshSeconds = 12 * 3600;

    struct Options {
        QString databasePath;    // empty: GuideStore::defaultPath()
        QString downloadFolder;  // empty: guideDownloadFolder()
        qint64 maxBytes = kMaxGuideBytes;
    };

    GuideRefresher(ChannelLists& lists, const Clock& clock, Options options,
                   QObject* parent = nullptr);
    ~GuideRefresher() override;

    // "刷新" of a list: its guides are read again when it has been loaded.
    void refresh(const QString& address);

    bool busy() const { return running_.has_value() || !queue_.empty(); }
    // Whether the timer for the next refresh is set.
    bool timerActive() const { return timer_.isActive(); }
    // The timer's tick: the guides of every list read in this run that are
    // due (12 hours old, or not read at their last try 12 hours ago).
    void refreshDue();
    // How the last list's guides went.
    QString lastStatus() const { return lastStatus_; }

  signals:
    // An import stored programmes: now/next and schedules may have changed.
    void guideChanged();
    // What went wrong with a list's guides, a short text for the status label
    // (a guide cut off, too large, not found).
    void problem(const QString& text);
    // Every queued import has finished.
    void idle();

  private:
    struct Job {
        QString list;
        QStringList sources;
        double shiftHours = 0;
        int next = 0;       // the source being read
        int stored = 0;     // programmes stored from all its sources
        int unchanged = 0;  // sources that had not changed
        bool forced = false;
        QString problem;  // the first problem met
    };

    void listLoaded(const QString& address);
    void startNext();
    void finished();
    std::vector<Channel> wantedChannels() const;
    // The guides of a list read in this run, in the order they rank.
    QStringList sourcesOf(int index, QString* refused = nullptr) const;
    void scheduleNext();

    ChannelLists& lists_;
    const Clock& clock_;
    Options options_;
    std::deque<Job> queue_;
    std::optional<Job> running_;
    QStringList forced_;  // lists whose guides "刷新" asked for
    QFutureWatcher<GuideImportResult> watcher_;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    QString lastStatus_;
    QTimer timer_;
    QHash<QString, qint64> tried_;  // when each list's guides were last read or tried
};

}  // namespace quorvi
