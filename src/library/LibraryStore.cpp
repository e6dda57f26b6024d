/*
 * Keeps the user's favourites, play history and resume positions in one SQLite file opened through
 * SqliteFile. The constructor opens the file, applying kUpgrades. A damaged or newer file is moved
 * aside and a fresh one is started, and if neither works the store runs in memory. Each method
 * builds its own QSqlQuery on file_.database(). Writes made of several statements run inside a
 * Transaction, which rolls back unless it is committed. The columns added, played and saved are
 * not clock times but counters, each one more than the table's current maximum, so the order of
 * writes decides the order of rows.
 */
#include "library/LibraryStore.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <iterator>

#include "controls/mpv/LoadOptionsText.h"
#include "platform/ShownAddress.h"

namespace quorvi {

namespace {

// Positions kept at most: the least recently saved go first.
constexpr int kPositionsKept = 500;

// An address that carries a provider account's password is never written to
// the library's file, which is not kept secret.
bool carriesPassword(const QString& link) {
    // A link counts as carrying a password when withoutPasswords would change it; a link it leaves
    // as it is gives false.
    return withoutPasswords(link) != link;
}

// `options`: the load's player options as JSON text (LoadOptionsText.h),
// `list`: the channel list's address; both empty for other programmes.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS favourites ("
    " section INTEGER NOT NULL, link TEXT NOT NULL, name TEXT NOT NULL,"
    " added INTEGER NOT NULL, options TEXT NOT NULL DEFAULT '',"
    " list TEXT NOT NULL DEFAULT '', PRIMARY KEY (section, link))",
    "CREATE TABLE IF NOT EXISTS history ("
    " section INTEGER NOT NULL, link TEXT NOT NULL, name TEXT NOT NULL,"
    " played INTEGER NOT NULL, options TEXT NOT NULL DEFAULT '',"
    " list TEXT NOT NULL DEFAULT '', PRIMARY KEY (section, link))",
    "CREATE TABLE IF NOT EXISTS positions ("
    " link TEXT PRIMARY KEY NOT NULL, seconds INTEGER NOT NULL, saved INTEGER NOT NULL)",
};

// A file of version 1 kept name and link only.
const std::vector<SqliteFile::Upgrade> kUpgrades = {
    {2, "ALTER TABLE favourites ADD COLUMN options TEXT NOT NULL DEFAULT ''"},
    {2, "ALTER TABLE favourites ADD COLUMN list TEXT NOT NULL DEFAULT ''"},
    {2, "ALTER TABLE history ADD COLUMN options TEXT NOT NULL DEFAULT ''"},
    {2, "ALTER TABLE history ADD COLUMN list TEXT NOT NULL DEFAULT ''"},
};

// An empty text, never SQL's NULL (a null QString binds as NULL).
QString notNull(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// Rows of "SELECT name, link, options, list".
std::vector<LibraryEntry> entries(QSqlQuery& q) {
    // The SELECT's column order (name, link, options, list) must match LibraryEntry's field order;
    // the options text is turned back into a map by loadOptionsFromText. A query that failed has
    // no rows, so the result is empty.
    std::vector<LibraryEntry> out;
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString(),
                       loadOptionsFromText(q.value(2).toString()), q.value(3).toString()});
    return out;
}

// A transaction of several statements: all of them or none.
class Transaction {
  public:
    // open_ records whether the transaction really began; if it did not, commit() returns false
    // and the destructor rolls nothing back.
    explicit Transaction(QSqlDatabase db) : db_(std::move(db)) { open_ = db_.transaction(); }
    // Any early return in a writer leaves open_ set, so the statements already run in that write
    // are undone here.
    ~Transaction() {
        if (open_) db_.rollback();
    }
    bool commit() {
        if (!open_) return false;
        // Cleared before committing, so the destructor never rolls back once a commit was tried,
        // whatever commit returned.
        open_ = false;
        return db_.commit();
    }
    bool isOpen() const { return open_; }

  private:
    QSqlDatabase db_;
    bool open_ = false;
};

}  // namespace

QString LibraryStore::defaultPath() {
    return SqliteFile::userDataPath(QStringLiteral("library.db"));
}

LibraryStore::LibraryStore(const QString& path)
    : path_(path.isEmpty() ? defaultPath() : path), file_(QStringLiteral("quorvi-library")) {
    // Another start of the program may be writing at the same moment; a
    // damaged file is found before anything is written to it.
    const SqliteFile::Schema schema{
        kSchemaVersion, {std::begin(kSchema), std::end(kSchema)}, 2000, true};
    // The first try applies kUpgrades, so a version 1 file gains the options and list columns.
    SqliteFile::Opened result = file_.open(path_, schema, kUpgrades);
    if (result == SqliteFile::Opened::Damaged || result == SqliteFile::Opened::Newer) {
        const bool damaged = result == SqliteFile::Opened::Damaged;
        file_.close();
        // An empty result means the file could not be moved, and it must not be opened again in
        // place.
        setAside_ = SqliteFile::setAside(
            path_, damaged ? QStringLiteral("damaged") : QStringLiteral("newer"));
        if (!setAside_.isEmpty()) {
            notice_ =
                (damaged ? QStringLiteral("收藏和观看记录文件已损坏，已移到：\r\n")
                         : QStringLiteral("收藏和观看记录文件来自更新版本的QUORVI，已移到：\r\n")) +
                QDir::toNativeSeparators(setAside_) + QStringLiteral("\r\n新的记录从现在开始。");
            // The same path now holds no file, so this opens a new one with the current schema.
            result = file_.open(path_, schema, kUpgrades);
        } else {
            result = SqliteFile::Opened::Failed;
        }
    }
    // Reached when the first open failed, when the move aside failed, or when the reopen failed;
    // in the last case this text replaces the set-aside notice.
    if (result != SqliteFile::Opened::Ok) {
        notice_ = QStringLiteral("无法使用收藏和观看记录文件：\r\n") +
                  QDir::toNativeSeparators(path_) + QStringLiteral("\r\n本次运行的记录不会保存。");
        // The in-memory database is opened without upgrades, and its result is not checked.
        file_.open(QStringLiteral(":memory:"), schema);
    }
}

LibraryStore::~LibraryStore() = default;

// Ascending added puts the oldest favourite first.
std::vector<LibraryEntry> LibraryStore::favourites(int section) const {
    QSqlQuery q(file_.database());
    runSql(q,
           QStringLiteral("SELECT name, link, options, list FROM favourites WHERE section = ? "
                          "ORDER BY added"),
           {section});
    return entries(q);
}

// True only when the query ran and returned a row.
bool LibraryStore::isFavourite(int section, const QString& link) const {
    QSqlQuery q(file_.database());
    return runSql(q, QStringLiteral("SELECT 1 FROM favourites WHERE section = ? AND link = ?"),
                  {section, link}) &&
           q.next();
}

bool LibraryStore::addFavourite(int section, const LibraryEntry& entry) {
    return addFavourites(section, {entry});
}

// If any link carries a password, the whole batch is refused before anything is written and false
// is returned.
bool LibraryStore::addFavourites(int section, const std::vector<LibraryEntry>& entries) {
    for (const LibraryEntry& entry : entries)
        if (carriesPassword(entry.link)) return false;
    QSqlDatabase db = file_.database();
    Transaction t(db);
    QSqlQuery q(db);
    // Prepared once and run once per entry. Each run's subselect sees the rows inserted before it
    // in the same transaction, so entries numbered from a maximum added of 7 get 8, 9 and 10 in
    // vector order. On conflict, added is left as it was, so a favourite added again keeps its
    // place.
    if (!q.prepare(
            QStringLiteral("INSERT INTO favourites (section, link, name, options, list, added) "
                           "VALUES (?, ?, ?, ?, ?, "
                           "(SELECT COALESCE(MAX(added), 0) + 1 FROM favourites)) "
                           "ON CONFLICT (section, link) DO UPDATE SET name = excluded.name, "
                           "options = excluded.options, list = excluded.list")))
        return false;
    for (const LibraryEntry& entry : entries) {
        q.addBindValue(section);
        q.addBindValue(entry.link);
        q.addBindValue(entry.name);
        q.addBindValue(notNull(loadOptionsToText(entry.loadOptions)));
        q.addBindValue(notNull(entry.channelList));
        // A failed row ends the write; the Transaction then undoes the earlier rows of this batch.
        if (!q.exec()) return false;
    }
    return t.commit();
}

bool LibraryStore::removeFavourite(int section, const QString& link) {
    QSqlQuery q(file_.database());
    return runSql(q, QStringLiteral("DELETE FROM favourites WHERE section = ? AND link = ?"),
                  {section, link});
}

// Newest first, capped at kHistoryLength even if older rows were never trimmed.
std::vector<LibraryEntry> LibraryStore::history(int section) const {
    QSqlQuery q(file_.database());
    runSql(q,
           QStringLiteral("SELECT name, link, options, list FROM history WHERE section = ? "
                          "ORDER BY played DESC LIMIT %1")
               .arg(kHistoryLength),
           {section});
    return entries(q);
}

bool LibraryStore::recordPlayed(int section, const LibraryEntry& entry) {
    // A provider account's stream is not kept: its address carries the password.
    if (carriesPassword(entry.link)) return true;
    QSqlDatabase db = file_.database();
    Transaction t(db);
    QSqlQuery q(db);
    // On conflict, played is renewed too, which moves the programme to the top. The maximum is
    // taken over all sections, so if the largest played value anywhere is 5, this row gets 6.
    if (!runSql(q,
                QStringLiteral("INSERT INTO history (section, link, name, options, list, played) "
                               "VALUES (?, ?, ?, ?, ?, "
                               "(SELECT COALESCE(MAX(played), 0) + 1 FROM history)) "
                               "ON CONFLICT (section, link) DO UPDATE SET "
                               "name = excluded.name, options = excluded.options, "
                               "list = excluded.list, played = excluded.played"),
                {section, entry.link, entry.name, notNull(loadOptionsToText(entry.loadOptions)),
                 notNull(entry.channelList)}))
        return false;
    // Keeps only the kHistoryLength newest rows of this section and leaves the other sections
    // untouched.
    if (!runSql(q,
                QStringLiteral("DELETE FROM history WHERE section = ? AND link NOT IN "
                               "(SELECT link FROM history WHERE section = ? "
                               "ORDER BY played DESC LIMIT %1)")
                    .arg(kHistoryLength),
                {section, section}))
        return false;
    return t.commit();
}

bool LibraryStore::forgetPlayed(int section, const QString& link) {
    QSqlQuery q(file_.database());
    return runSql(q, QStringLiteral("DELETE FROM history WHERE section = ? AND link = ?"),
                  {section, link});
}

std::optional<int> LibraryStore::position(const QString& link) const {
    QSqlQuery q(file_.database());
    if (runSql(q, QStringLiteral("SELECT seconds FROM positions WHERE link = ?"), {link}) &&
        q.next())
        return q.value(0).toInt();
    return std::nullopt;
}

bool LibraryStore::savePosition(const QString& link, int seconds) {
    // Like recordPlayed, a link that carries a password is skipped and reported as true.
    if (carriesPassword(link)) return true;
    QSqlDatabase db = file_.database();
    Transaction t(db);
    QSqlQuery q(db);
    if (!runSql(q,
                QStringLiteral("INSERT INTO positions (link, seconds, saved) VALUES "
                               "(?, ?, (SELECT COALESCE(MAX(saved), 0) + 1 FROM positions)) "
                               "ON CONFLICT (link) DO UPDATE SET "
                               "seconds = excluded.seconds, saved = excluded.saved"),
                {link, seconds}))
        return false;
    // Trims across all links: once a 501st link is saved, the link with the smallest saved value
    // is dropped.
    if (!runSql(q, QStringLiteral("DELETE FROM positions WHERE link NOT IN "
                                  "(SELECT link FROM positions ORDER BY saved DESC LIMIT %1)")
                       .arg(kPositionsKept)))
        return false;
    return t.commit();
}

bool LibraryStore::clearPosition(const QString& link) {
    QSqlQuery q(file_.database());
    return runSql(q, QStringLiteral("DELETE FROM positions WHERE link = ?"), {link});
}

}  // namespace quorvi
