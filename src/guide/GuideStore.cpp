#include "guide/GuideStore.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <iterator>

namespace quorvi {

namespace {

const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS imports ("
    " id INTEGER PRIMARY KEY, source TEXT NOT NULL, started INTEGER NOT NULL,"
    " complete INTEGER NOT NULL DEFAULT 0)",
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
};

// A file of version 1 had no mark for a guessed end (nor the index and the
// table of names above, which the statements add).
const std::vector<SqliteFile::Upgrade> kUpgrades = {
    {2, "ALTER TABLE programmes ADD COLUMN end_unknown INTEGER NOT NULL DEFAULT 0"},
};

Programme programmeAt(const QSqlQuery& q, const QString& channel) {
    return {channel,
            q.value(0).toLongLong(),
            q.value(1).toLongLong(),
            q.value(2).toString(),
            q.value(3).toString(),
            q.value(4).toBool()};
}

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
    if (opened == SqliteFile::Opened::Damaged || opened == SqliteFile::Opened::Newer) {
        // Only guides' contents live here: a file that cannot be used is
        // read again from the guides.
        file_.close();
        SqliteFile::removeFiles(path_);
        opened = file_.open(path_, schema, kUpgrades);
    }
    open_ = opened == SqliteFile::Opened::Ok;
}

GuideStore::~GuideStore() {
    if (pending_ > 0) file_.database().rollback();
}

qint64 GuideStore::beginImport(const QString& source) {
    QSqlDatabase db = file_.database();
    QSqlQuery q(db);
    if (!runSql(q, QStringLiteral("INSERT INTO imports (source, started) VALUES (?, ?)"),
                {source, QDateTime::currentSecsSinceEpoch()}))
        return importId_ = 0;
    importId_ = q.lastInsertId().toLongLong();
    if (!runSql(q, QStringLiteral("DELETE FROM guide_channels WHERE source = ?"), {source}))
        return importId_ = 0;
    source_ = source;
    // No programme kept starts earlier than its longest before another it
    // overlaps: that bounds the search for overlaps to a few rows.
    if (!runSql(q, QStringLiteral("SELECT COALESCE(MAX(stop - start), 0) FROM programmes")) ||
        !q.next())
        return importId_ = 0;
    longest_ = q.value(0).toLongLong();
    // Prepared once for the whole import.
    overlapping_.emplace(db);
    inserting_.emplace(db);
    naming_.emplace(db);
    const bool prepared =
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
    if (pending_ == 0 && !file_.database().transaction()) return Added::Failed;
    // Programmes of earlier imports overlapping this one give way (a guide
    // read again with another offset, or a second guide of the channel),
    // also those stored under the channel's key in another case.
    const QVariant values[] = {p.channel, p.start - longest_, p.stop, p.start, importId_};
    for (int i = 0; i < int(std::size(values)); ++i) overlapping_->bindValue(i, values[i]);
    if (!overlapping_->exec()) return Added::Failed;
    // One of this import at the same start stays, and the second is a
    // duplicate.
    const QVariant row[] = {p.channel,           p.start, p.stop, p.title, p.description, importId_,
                            p.endUnknown ? 1 : 0};
    for (int i = 0; i < int(std::size(row)); ++i) inserting_->bindValue(i, row[i]);
    if (!inserting_->exec()) return Added::Failed;
    if (inserting_->numRowsAffected() == 0) return Added::Duplicate;
    longest_ = std::max(longest_, p.stop - p.start);
    return written() ? Added::Stored : Added::Failed;
}

bool GuideStore::written() {
    return ++pending_ < kBatchRows || commitPending();
}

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
    pending_ = 0;
    return file_.database().commit();
}

bool GuideStore::finishImport(bool complete) {
    if (!commitPending()) return false;
    QSqlQuery q(file_.database());
    return runSql(q, QStringLiteral("UPDATE imports SET complete = ? WHERE id = ?"),
                  {complete ? 1 : 0, importId_});
}

void GuideStore::discardImport() {
    QSqlDatabase db = file_.database();
    if (pending_ > 0) db.rollback();
    pending_ = 0;
    QSqlQuery q(db);
    runSql(q, QStringLiteral("DELETE FROM programmes WHERE import = ?"), {importId_});
    runSql(q, QStringLiteral("DELETE FROM imports WHERE id = ?"), {importId_});
}

NowNext GuideStore::nowNext(const QString& channel, qint64 at) const {
    NowNext result;
    QSqlQuery q(file_.database());
    if (runSql(q,
               QLatin1String(kColumns) +
                   QStringLiteral("WHERE channel = ? COLLATE NOCASE AND start <= ?"
                                  " ORDER BY start DESC LIMIT 1"),
               {channel, at}) &&
        q.next() && q.value(1).toLongLong() > at)
        result.now = programmeAt(q, channel);
    if (runSql(q,
               QLatin1String(kColumns) +
                   QStringLiteral("WHERE channel = ? COLLATE NOCASE AND start > ?"
                                  " ORDER BY start LIMIT 1"),
               {channel, at}) &&
        q.next())
        result.next = programmeAt(q, channel);
    return result;
}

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
