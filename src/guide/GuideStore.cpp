/*
 * Keeps guide programmes in a SQLite file: an import calls beginImport, then add and
 * addChannelName for each item, then finishImport or discardImport, and pruneEarlier after a
 * finished one. Writes go in batched transactions counted by pending_, with statements prepared
 * once per import. Each stored programme gets a row in an FTS5 search table under its rowid, and a
 * delete trigger removes it again. Rows stored before the index existed are indexed later by
 * fillSearchIndex, which resumes from progress kept in guide_state. nowNext and programmes match
 * channel keys in any case.
 */
#include "guide/GuideStore.h"

#include "guide/GuideSearchText.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <iterator>

namespace quorvi {

namespace {

// Titles and descriptions by words, the text as searchIndexText gives it;
// a row's rowid is its programme's.
constexpr char kSearchTable[] =
    "CREATE VIRTUAL TABLE IF NOT EXISTS programme_search USING fts5("
    "title, description, tokenize = 'unicode61 remove_diacritics 2')";

// Programmes are keyed by exact channel and start, so there is one row per start; the trigger
// drops a programme's search row whenever the programme row is deleted, whether by prune, discard
// or overlap.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS imports ("
    " id INTEGER PRIMARY KEY, source TEXT NOT NULL, started INTEGER NOT NULL,"
    " complete INTEGER NOT NULL DEFAULT 0, rank INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS programmes ("
    " channel TEXT NOT NULL, start INTEGER NOT NULL, stop INTEGER NOT NULL,"
    " title TEXT NOT NULL, description TEXT NOT NULL, import INTEGER NOT NULL,"
    " end_unknown INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (channel, start))",
    // Channel keys keep their case; lookups ignore it.
    "CREATE INDEX IF NOT EXISTS programmes_channel_nocase"
    " ON programmes (channel COLLATE NOCASE, start)",
    "CREATE TABLE IF NOT EXISTS guide_channels ("
    " source TEXT NOT NULL, channel TEXT NOT NULL, name TEXT NOT NULL,"
    " PRIMARY KEY (source, channel, name))",
    // What each guide's last download answered, to ask whether it changed.
    "CREATE TABLE IF NOT EXISTS guide_sources ("
    " source TEXT PRIMARY KEY, etag TEXT NOT NULL DEFAULT '',"
    " last_modified TEXT NOT NULL DEFAULT '', fingerprint TEXT NOT NULL DEFAULT '')",
    // Work left over: search_next/search_upto, programmes still to index.
    "CREATE TABLE IF NOT EXISTS guide_state (key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
    // An import's earlier programmes are found by import and end.
    "CREATE INDEX IF NOT EXISTS programmes_import ON programmes (import, stop)",
    kSearchTable,
    "CREATE TRIGGER IF NOT EXISTS programmes_unsearch AFTER DELETE ON programmes"
    " BEGIN DELETE FROM programme_search WHERE rowid = old.rowid; END",
};

// A file of version 1 had no mark for a guessed end (nor the index and the
// table of names above, which the statements add); one of version 2 had no
// rank of a guide, and its programmes are still to be indexed for search
// (by the next import, off the window's thread).
const std::vector<SqliteFile::Upgrade> kUpgrades = {
    {2, "ALTER TABLE programmes ADD COLUMN end_unknown INTEGER NOT NULL DEFAULT 0"},
    {3, "ALTER TABLE imports ADD COLUMN rank INTEGER NOT NULL DEFAULT 0"},
    {3, "CREATE TABLE IF NOT EXISTS guide_state (key TEXT PRIMARY KEY, value INTEGER NOT NULL)"},
    {3, "INSERT OR REPLACE INTO guide_state (key, value) VALUES ('search_next', 0)"},
    {3,
     "INSERT OR REPLACE INTO guide_state (key, value)"
     " SELECT 'search_upto', COALESCE(MAX(rowid), 0) FROM programmes"},
};

// Used by fillSearchIndex; OR REPLACE lets a rowid that is already indexed be indexed again
// without failing.
constexpr char kIndexRow[] =
    "INSERT OR REPLACE INTO programme_search (rowid, title, description) VALUES (?, ?, ?)";

// Reads the columns in kColumns' order: start, stop, title, description, end_unknown; the channel
// comes from the caller.
Programme programmeAt(const QSqlQuery& q, const QString& channel) {
    return {channel,
            q.value(0).toLongLong(),
            q.value(1).toLongLong(),
            q.value(2).toString(),
            q.value(3).toString(),
            q.value(4).toBool()};
}

// Ends in a space so a WHERE clause can be appended.
constexpr char kColumns[] = "SELECT start, stop, title, description, end_unknown FROM programmes ";

}  // namespace

QString GuideStore::defaultPath() {
    return SqliteFile::userDataPath(QStringLiteral("guide.db"));
}

GuideStore::GuideStore(const QString& path)
    : path_(path.isEmpty() ? defaultPath() : path), file_(QStringLiteral("quorvi-guide")) {
    // The window reads while an import writes; only a first open or an
    // upgrade of the file writes, and waits for an import at most this long.
    const SqliteFile::Schema schema{
        kSchemaVersion, {std::begin(kSchema), std::end(kSchema)}, 5000, false};
    SqliteFile::Opened opened = file_.open(path_, schema, kUpgrades);
    // A damaged file or one of a newer schema is removed and opened once more; isOpen() is true
    // only if that second open reports Ok.
    if (opened == SqliteFile::Opened::Damaged || opened == SqliteFile::Opened::Newer) {
        // Only guides' contents live here: a file that cannot be used is
        // read again from the guides.
        file_.close();
        SqliteFile::removeFiles(path_);
        opened = file_.open(path_, schema, kUpgrades);
    }
    open_ = opened == SqliteFile::Opened::Ok;
}

// A batch still open when the store goes, for example mid-import, is rolled back rather than
// committed.
GuideStore::~GuideStore() {
    if (pending_ > 0) file_.database().rollback();
}

// Records the import with its rank, clears the source's channel names so this import's names
// replace them, and prepares the import's statements; any failure returns 0 and leaves importId_
// at 0, which makes add and addChannelName refuse.
qint64 GuideStore::beginImport(const QString& source, int rank) {
    QSqlDatabase db = file_.database();
    QSqlQuery q(db);
    if (!runSql(q, QStringLiteral("INSERT INTO imports (source, started, rank) VALUES (?, ?, ?)"),
                {source, QDateTime::currentSecsSinceEpoch(), rank}))
        return importId_ = 0;
    rank_ = rank;
    importId_ = q.lastInsertId().toLongLong();
    if (!runSql(q, QStringLiteral("DELETE FROM guide_channels WHERE source = ?"), {source}))
        return importId_ = 0;
    source_ = source;
    // No programme kept starts earlier than its longest before another it
    // overlaps: that bounds the search for overlaps to a few rows.
    if (!runSql(q, QStringLiteral("SELECT COALESCE(MAX(stop - start), 0) FROM programmes")) ||
        !q.next())
        return importId_ = 0;
    // longest_ bounds how far before a new programme's start an overlapping one can begin; e.g.
    // with 7200, a programme starting at 36000 looks only at rows starting from 28800.
    longest_ = q.value(0).toLongLong();
    // Prepared once for the whole import.
    overlapping_.emplace(db);
    inserting_.emplace(db);
    naming_.emplace(db);
    outranking_.emplace(db);
    indexing_.emplace(db);
    // Each prepare runs only if those before it succeeded; one failure makes the whole import fail
    // to start.
    const bool prepared =
        outranking_->prepare(QStringLiteral(
            "SELECT 1 FROM programmes p JOIN imports i ON i.id = p.import"
            " WHERE p.channel = ? COLLATE NOCASE AND p.start >= ? AND p.start < ?"
            " AND p.stop > ? AND p.import <> ? AND i.rank < ? AND i.source <> ? LIMIT 1")) &&
        indexing_->prepare(QStringLiteral(
            "INSERT OR REPLACE INTO programme_search (rowid, title, description)"
            " SELECT rowid, ?, ? FROM programmes WHERE channel = ? AND start = ?")) &&
        naming_->prepare(QStringLiteral(
            "INSERT OR IGNORE INTO guide_channels (source, channel, name) VALUES (?, ?, ?)")) &&
        overlapping_->prepare(
            QStringLiteral("DELETE FROM programmes WHERE channel = ? COLLATE NOCASE"
                           " AND start >= ? AND start < ? AND stop > ? AND import <> ?")) &&
        inserting_->prepare(QStringLiteral(
            "INSERT INTO programmes (channel, start, stop, title, description, import,"
            " end_unknown) VALUES (?, ?, ?, COALESCE(?, ''), COALESCE(?, ''), ?, ?) ON CONFLICT "
            "(channel, start) DO UPDATE SET"
            " stop = excluded.stop, title = excluded.title,"
            " description = excluded.description, import = excluded.import,"
            " end_unknown = excluded.end_unknown"
            " WHERE import <> excluded.import"));
    if (!prepared) return importId_ = 0;
    return importId_;
}

GuideStore::Added GuideStore::add(const Programme& p) {
    if (importId_ == 0 || !overlapping_ || !inserting_) return Added::Failed;
    // Bound by position: outranking takes all seven, overlapping only the first five (channel,
    // start less longest_, stop, start, import); for 36000 to 39600 with longest_ 7200, both look
    // at rows starting in [28800, 39600) that end after 36000.
    const QVariant values[] = {p.channel, p.start - longest_, p.stop, p.start, importId_, rank_,
                               source_};
    // With a rank of 0 or below the query is skipped and the programme is never outranked.
    if (rank_ > 0) {
        // A guide named before this one keeps its programmes where they
        // overlap (this guide's own earlier ones give way whatever its rank was).
        for (int i = 0; i < int(std::size(values)); ++i) outranking_->bindValue(i, values[i]);
        if (!outranking_->exec()) return Added::Failed;
        const bool outranked = outranking_->next();
        // finish releases the result so the statement can run again for the next programme.
        outranking_->finish();
        if (outranked) return Added::Outranked;
    }
    // A transaction opens lazily on the first row of each batch; pending_ counts the rows written
    // in it.
    if (pending_ == 0 && !file_.database().transaction()) return Added::Failed;
    // Programmes of earlier imports overlapping this one give way (a guide
    // read again with another offset, or a later guide of the channel),
    // also those stored under the channel's key in another case.
    for (int i = 0; i < 5; ++i) overlapping_->bindValue(i, values[i]);
    if (!overlapping_->exec()) return Added::Failed;
    // One of this import at the same start stays, and the second is a
    // duplicate.
    const QVariant row[] = {p.channel,           p.start, p.stop, p.title, p.description, importId_,
                            p.endUnknown ? 1 : 0};
    for (int i = 0; i < int(std::size(row)); ++i) inserting_->bindValue(i, row[i]);
    if (!inserting_->exec()) return Added::Failed;
    // The upsert updates only a row of another import, so a row of this import at the same exact
    // channel and start leaves nothing affected and is reported as a duplicate.
    if (inserting_->numRowsAffected() == 0) return Added::Duplicate;
    // The search row is found by exact channel and start, the key just written, and takes the
    // programme's rowid.
    const QVariant indexed[] = {searchIndexText(p.title), searchIndexText(p.description), p.channel,
                                p.start};
    for (int i = 0; i < int(std::size(indexed)); ++i) indexing_->bindValue(i, indexed[i]);
    if (!indexing_->exec()) return Added::Failed;
    // Growing longest_ keeps the overlap window wide enough for the import's later programmes.
    longest_ = std::max(longest_, p.stop - p.start);
    return written() ? Added::Stored : Added::Failed;
}

bool GuideStore::written() {
    // The kBatchRows-th row commits and resets pending_, so the next add or addChannelName opens a
    // new transaction.
    return ++pending_ < kBatchRows || commitPending();
}

// Shares the batch counter with add, so names and programmes commit together.
bool GuideStore::addChannelName(const QString& channel, const QString& name) {
    if (importId_ == 0 || !naming_) return false;
    if (pending_ == 0 && !file_.database().transaction()) return false;
    const QVariant row[] = {source_, channel, name};
    for (int i = 0; i < int(std::size(row)); ++i) naming_->bindValue(i, row[i]);
    return naming_->exec() && written();
}

std::vector<GuideChannelName> GuideStore::channelNames() const {
    std::vector<GuideChannelName> out;
    QSqlQuery q(file_.database());
    if (runSql(q, QStringLiteral("SELECT DISTINCT channel, name FROM guide_channels"
                                 " ORDER BY channel, name")))
        while (q.next()) out.push_back({q.value(0).toString(), q.value(1).toString()});
    return out;
}

bool GuideStore::commitPending() {
    if (pending_ == 0) return true;
    // pending_ is reset before the commit, so a failed commit is not retried by later calls.
    pending_ = 0;
    return file_.database().commit();
}

bool GuideStore::finishImport(bool complete) {
    // The completion flag is written outside the batch, after the last rows are committed.
    if (!commitPending()) return false;
    QSqlQuery q(file_.database());
    return runSql(q, QStringLiteral("UPDATE imports SET complete = ? WHERE id = ?"),
                  {complete ? 1 : 0, importId_});
}

void GuideStore::discardImport() {
    QSqlDatabase db = file_.database();
    // The uncommitted batch is rolled back; rows of batches already committed are then deleted by
    // import id, and the trigger clears their search rows.
    if (pending_ > 0) db.rollback();
    pending_ = 0;
    QSqlQuery q(db);
    runSql(q, QStringLiteral("DELETE FROM programmes WHERE import = ?"), {importId_});
    runSql(q, QStringLiteral("DELETE FROM imports WHERE id = ?"), {importId_});
}

int GuideStore::pruneEarlier(qint64 now, const QHash<QString, qint64>& keepSeconds,
                             qint64 defaultKeep) {
    // Refuses without a started import or when the pending batch cannot be committed.
    if (importId_ == 0 || !commitPending()) return -1;
    QSqlDatabase db = file_.database();
    if (!db.transaction()) return -1;
    QSqlQuery q(db);
    const auto fail = [&] {
        db.rollback();
        return -1;
    };
    // The channels kept longer than the default (those with an archive).
    if (!runSql(q, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS keep_times ("
                                  " channel TEXT PRIMARY KEY COLLATE NOCASE,"
                                  " seconds INTEGER NOT NULL)")) ||
        !runSql(q, QStringLiteral("DELETE FROM keep_times")))
        return fail();
    // Only channels whose keep differs from defaultKeep are stored; the NOCASE key lets the delete
    // match programmes.channel in any case, and the others fall back to defaultKeep through
    // COALESCE.
    for (auto it = keepSeconds.cbegin(); it != keepSeconds.cend(); ++it)
        if (it.value() != defaultKeep &&
            !runSql(q, QStringLiteral("INSERT OR REPLACE INTO keep_times VALUES (?, ?)"),
                    {it.key(), it.value()}))
            return fail();
    // E.g. now 1,000,000 and defaultKeep 86400: rows of older imports of this source ending before
    // 913,600 go, or before 395,200 for a channel kept 604,800 seconds.
    if (!runSql(q,
                QStringLiteral("DELETE FROM programmes WHERE import IN"
                               " (SELECT id FROM imports WHERE source = ? AND id <> ?)"
                               " AND stop < ? - COALESCE((SELECT seconds FROM keep_times k"
                               " WHERE k.channel = programmes.channel), ?)"),
                {source_, importId_, now, defaultKeep}))
        return fail();
    // Taken before the next statement replaces the count.
    const int removed = q.numRowsAffected();
    // Imports with nothing left are forgotten.
    if (!runSql(q,
                QStringLiteral("DELETE FROM imports WHERE source = ? AND id <> ? AND NOT EXISTS"
                               " (SELECT 1 FROM programmes WHERE import = imports.id)"),
                {source_, importId_}) ||
        !runSql(q, QStringLiteral("DELETE FROM keep_times")))
        return fail();
    return db.commit() ? removed : -1;
}

// Runs only between batches, since VACUUM cannot run inside a transaction.
bool GuideStore::vacuumIfSparse(const std::atomic<bool>* cancel) {
    if (pending_ > 0) return false;
    QSqlQuery q(file_.database());
    if (!runSql(q, QStringLiteral("PRAGMA page_count")) || !q.next()) return false;
    const qint64 pages = q.value(0).toLongLong();
    if (!runSql(q, QStringLiteral("PRAGMA freelist_count")) || !q.next()) return false;
    const qint64 free = q.value(0).toLongLong();
    q.finish();
    // Compacts only when free pages exceed half: 501 of 1000 does, 500 does not.
    if (free * 2 <= pages) return false;
    // Compacting may renumber the programmes' rows: the search index is
    // dropped first (quicker than emptying it) and made again after.
    if (!runSql(q, QStringLiteral("DROP TABLE IF EXISTS programme_search"))) return false;
    const bool compacted = runSql(q, QStringLiteral("VACUUM"));
    // The empty index is made again and guide_state is set to index every rowid up to the current
    // highest, so fillSearchIndex, here or on a later call, refills it.
    if (!runSql(q, QString::fromLatin1(kSearchTable)) ||
        !runSql(q, QStringLiteral("INSERT OR REPLACE INTO guide_state (key, value)"
                                  " VALUES ('search_next', 0)")) ||
        !runSql(q,
                QStringLiteral("INSERT OR REPLACE INTO guide_state (key, value)"
                               " SELECT 'search_upto', COALESCE(MAX(rowid), 0) FROM programmes")))
        return false;
    fillSearchIndex(cancel);
    // Reports whether VACUUM ran, whatever the refill gives.
    return compacted;
}

bool GuideStore::searchIndexFilled() const {
    QSqlQuery q(file_.database());
    // search_upto exists only while indexing is left to do: fillSearchIndex deletes it when done.
    return runSql(q,
                  QStringLiteral("SELECT COUNT(*) FROM guide_state WHERE key = 'search_upto'")) &&
           q.next() && q.value(0).toInt() == 0;
}

// Indexes rowids in (search_next, search_upto] in batches of kBatchRows, each one transaction that
// also stores the progress, so a cancel or failure resumes after the last committed batch.
bool GuideStore::fillSearchIndex(const std::atomic<bool>* cancel) {
    if (pending_ > 0) return false;
    QSqlDatabase db = file_.database();
    QSqlQuery q(db);
    qint64 next = -1, upto = -1;
    if (!runSql(q, QStringLiteral("SELECT key, value FROM guide_state"
                                  " WHERE key IN ('search_next', 'search_upto')")))
        return false;
    // The conditional picks which variable the row's value is assigned to.
    while (q.next())
        (q.value(0).toString() == QLatin1String("search_next") ? next : upto) =
            q.value(1).toLongLong();
    // No search_upto key means no indexing is pending.
    if (upto < 0) return true;  // nothing left to index
    // A missing search_next counts as 0, the start.
    next = std::max<qint64>(next, 0);
    QSqlQuery reading(db), indexing(db);
    if (!indexing.prepare(QString::fromLatin1(kIndexRow))) return false;
    while (next < upto) {
        if (cancel && cancel->load()) return false;
        if (!db.transaction()) return false;
        if (!runSql(reading,
                    QStringLiteral("SELECT rowid, title, description FROM programmes"
                                   " WHERE rowid > ? AND rowid <= ? ORDER BY rowid LIMIT ?"),
                    {next, upto, kBatchRows})) {
            db.rollback();
            return false;
        }
        // An empty batch leaves last at upto, which ends the loop.
        qint64 last = upto;
        int rows = 0;
        while (reading.next()) {
            last = reading.value(0).toLongLong();
            ++rows;
            indexing.bindValue(0, last);
            indexing.bindValue(1, searchIndexText(reading.value(1).toString()));
            indexing.bindValue(2, searchIndexText(reading.value(2).toString()));
            if (!indexing.exec()) {
                db.rollback();
                return false;
            }
        }
        reading.finish();
        // A short batch means the range is exhausted; e.g. with next 0, upto 9000 and contiguous
        // rows, batches end at 4000 and 8000, then 1000 rows take last to 9000 and the loop stops.
        if (rows < kBatchRows) last = upto;
        if (!runSql(q, QStringLiteral("UPDATE guide_state SET value = ? WHERE key = 'search_next'"),
                    {last}) ||
            !db.commit()) {
            db.rollback();
            return false;
        }
        next = last;
    }
    // Removing both keys marks the index as filled for searchIndexFilled.
    return runSql(q, QStringLiteral("DELETE FROM guide_state"
                                    " WHERE key IN ('search_next', 'search_upto')"));
}

// Yields empty validators when the source has no row or the query fails.
GuideValidators GuideStore::validators(const QString& source) const {
    QSqlQuery q(file_.database());
    if (!runSql(q,
                QStringLiteral("SELECT etag, last_modified, fingerprint FROM guide_sources"
                               " WHERE source = ?"),
                {source}) ||
        !q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

bool GuideStore::setValidators(const QString& source, const GuideValidators& v) {
    QSqlQuery q(file_.database());
    // All-empty validators remove the source's row instead of storing blanks.
    if (v == GuideValidators{})
        return runSql(q, QStringLiteral("DELETE FROM guide_sources WHERE source = ?"), {source});
    return runSql(q,
                  QStringLiteral("INSERT OR REPLACE INTO guide_sources"
                                 " (source, etag, last_modified, fingerprint) VALUES (?, ?, ?, ?)"),
                  {source, v.etag, v.lastModified, v.fingerprint});
}

std::vector<Programme> GuideStore::search(const QString& typed, qint64 now, int limit) const {
    std::vector<Programme> out;
    // An expression with no phrases means no query is run.
    const QString match = searchMatchExpression(typed);
    if (match.isEmpty()) return out;
    QSqlQuery q(file_.database());
    // stop <= now sorts false first, putting on-air and coming programmes ahead; they go by start,
    // past ones by -start. E.g. now 1000: start 900 stop 1100, then start 1200, then start 700
    // stop 800, then start 500.
    if (!runSql(q,
                QStringLiteral(
                    "SELECT p.start, p.stop, p.title, p.description, p.end_unknown, p.channel"
                    " FROM programme_search JOIN programmes p ON p.rowid = programme_search.rowid"
                    " WHERE programme_search MATCH ?"
                    " ORDER BY p.stop <= ?, CASE WHEN p.stop > ? THEN p.start ELSE -p.start END"
                    " LIMIT ?"),
                {match, now, now, limit}))
        return out;
    while (q.next()) out.push_back(programmeAt(q, q.value(5).toString()));
    return out;
}

NowNext GuideStore::nowNext(const QString& channel, qint64 at) const {
    NowNext result;
    QSqlQuery q(file_.database());
    // The latest programme starting at or before at counts as now only if it is still running;
    // e.g. at 1000, one from 900 to 950 gives no now.
    if (runSql(q,
               QLatin1String(kColumns) +
                   QStringLiteral("WHERE channel = ? COLLATE NOCASE AND start <= ?"
                                  " ORDER BY start DESC LIMIT 1"),
               {channel, at}) &&
        q.next() && q.value(1).toLongLong() > at)
        result.now = programmeAt(q, channel);
    // next is the first start after at, whether or not a programme is running.
    if (runSql(q,
               QLatin1String(kColumns) +
                   QStringLiteral("WHERE channel = ? COLLATE NOCASE AND start > ?"
                                  " ORDER BY start LIMIT 1"),
               {channel, at}) &&
        q.next())
        result.next = programmeAt(q, channel);
    return result;
}

// Overlap means a start before to and a stop after from, so a programme from 900 to 1100 is
// included for [1000, 2000).
std::vector<Programme> GuideStore::programmes(const QString& channel, qint64 from,
                                              qint64 to) const {
    std::vector<Programme> out;
    QSqlQuery q(file_.database());
    // The programme running at `from` started before it.
    if (!runSql(q,
                QLatin1String(kColumns) +
                    QStringLiteral("WHERE channel = ? COLLATE NOCASE AND start < ? AND stop > ?"
                                   " ORDER BY start"),
                {channel, to, from}))
        return out;
    while (q.next()) out.push_back(programmeAt(q, channel));
    return out;
}

}  // namespace quorvi
