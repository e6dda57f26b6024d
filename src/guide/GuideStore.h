#pragma once
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <atomic>
#include <optional>
#include <vector>

#include "platform/SqliteFile.h"

namespace quorvi {

// One programme of a channel; times in seconds since the epoch, UTC.
struct Programme {
    QString channel;  // the channel's guide key (see guideKey)
    qint64 start = 0;
    qint64 stop = 0;
    QString title;
    QString description;
    // The guide gave no end and none followed: `stop` is a guess.
    bool endUnknown = false;
    bool operator==(const Programme&) const = default;
};

// A display name a guide gives one of its channels.
struct GuideChannelName {
    QString channel;  // the guide's channel id
    QString name;
    bool operator==(const GuideChannelName&) const = default;
};

// What an earlier download of a guide answered, for asking the next time
// whether it changed; `fingerprint` names what that import kept (channels
// wanted, offset): another one reads the guide again whatever its answer.
struct GuideValidators {
    QString etag;
    QString lastModified;
    QString fingerprint;
    bool operator==(const GuideValidators&) const = default;
};

struct NowNext {
    std::optional<Programme> now;
    std::optional<Programme> next;
};

// The programmes read from guides, in one SQLite file
// ($XDG_DATA_HOME/quorvi/guide.db, WAL). Each instance has its own
// connection, usable on the thread that made it only: an import makes its
// own store on its worker thread.
//
// The file only holds what guides gave, so one that cannot be used (not a
// database, a newer schema) is removed and started afresh.
class GuideStore {
  public:
    static constexpr int kSchemaVersion = 3;
    // Rows written per transaction during an import.
    static constexpr int kBatchRows = 4000;

    explicit GuideStore(const QString& path = {});
    ~GuideStore();
    GuideStore(const GuideStore&) = delete;
    GuideStore& operator=(const GuideStore&) = delete;

    static QString defaultPath();
    bool isOpen() const { return open_; }

    // Writing, for an import: programmes are stored in transactions of
    // kBatchRows. A programme of a channel starting when one of the same
    // import already does is a duplicate and is not stored. Programmes of
    // earlier imports it overlaps give way, unless one comes from a guide of
    // a lower `rank` (one named before it: the first guide of a list wins);
    // then it is outranked and not stored.
    qint64 beginImport(const QString& source, int rank = 0);
    enum class Added { Stored, Duplicate, Outranked, Failed };
    Added add(const Programme& programme);
    // A display name of one of the guide's channels (all of them, wanted by
    // a list or not: the user may choose one by name). The names an earlier
    // import of the same guide gave are replaced.
    bool addChannelName(const QString& channel, const QString& name);
    // Commits what is pending; `complete` records that the whole guide was read.
    bool finishImport(bool complete);
    // Removes everything the running import stored.
    void discardImport();
    // After a finished import: removes the programmes of earlier imports of
    // the same guide that ended before `now` less their channel's keeping
    // time (`keepSeconds` by channel key, any case; `defaultKeep` for the
    // others). What the import itself stored stays. The number removed, -1
    // on failure.
    int pruneEarlier(qint64 now, const QHash<QString, qint64>& keepSeconds,
                     qint64 defaultKeep = 86400);
    // Compacts the file when more than half of it is free pages (the search
    // index is made again after). True when it did.
    bool vacuumIfSparse(const std::atomic<bool>* cancel = nullptr);
    // Indexes for search the programmes stored before the index existed (a
    // file of an earlier version, a compacted one); false when cancelled or
    // failed (it goes on where it stopped the next time).
    bool fillSearchIndex(const std::atomic<bool>* cancel = nullptr);
    bool searchIndexFilled() const;

    // The validators of the last complete import of `source`; empty when none.
    GuideValidators validators(const QString& source) const;
    bool setValidators(const QString& source, const GuideValidators& validators);

    // The programme running at `at` and the one after it.
    NowNext nowNext(const QString& channel, qint64 at) const;
    // The display names of the guides' channels, by channel id and name.
    std::vector<GuideChannelName> channelNames() const;
    // Programmes of a channel overlapping [from, to), by start time.
    std::vector<Programme> programmes(const QString& channel, qint64 from, qint64 to) const;
    // Programmes of every channel whose title or description has all the
    // words of `typed` (see searchMatchExpression): those on air or to come
    // first, the soonest first, then past ones, the latest first; at most
    // `limit`.
    std::vector<Programme> search(const QString& typed, qint64 now, int limit = 200) const;

  private:
    bool commitPending();
    bool written();  // one more row in the pending transaction

    QString path_;
    SqliteFile file_;
    bool open_ = false;
    qint64 importId_ = 0;
    int rank_ = 0;
    QString source_;
    int pending_ = 0;
    qint64 longest_ = 0;  // the longest programme in the file, in seconds
    // The import's statements; they go before the file's connection.
    std::optional<QSqlQuery> outranking_;
    std::optional<QSqlQuery> indexing_;
    std::optional<QSqlQuery> overlapping_;
    std::optional<QSqlQuery> inserting_;
    std::optional<QSqlQuery> naming_;
};

}  // namespace quorvi
