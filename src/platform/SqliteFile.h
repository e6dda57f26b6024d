#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <vector>

class QSqlQuery;

namespace quorvi {

// One SQLite file opened through Qt SQL, on a connection of its own (a
// unique name per open), usable on the thread that opened it only.
//
// Opening puts the file in WAL mode and sets a busy timeout. A file of the
// current schema is opened without a write, so a second reader never waits
// for a writer; a new (or older) file gets its tables and its
// `PRAGMA user_version` in one BEGIN IMMEDIATE transaction. Only SQLite's
// own word says a file cannot be used: it is no database (SQLITE_NOTADB),
// it is corrupt (SQLITE_CORRUPT, or a failed quick check), or its schema is
// newer than the program knows. Anything else (busy, locked, no access) is
// a failure that leaves the file alone; what to do with an unusable file is
// the owner's choice (removeFiles, setAside).
class SqliteFile {
  public:
    struct Schema {
        int version = 1;
        // Statements making the tables of `version`; run again on an older
        // file, so they say IF NOT EXISTS.
        std::vector<const char*> statements;
        // How long a write waits for another connection's lock.
        int busyTimeoutMs = 2000;
        // Runs PRAGMA quick_check on every open (a file whose damage must be
        // found before it is written to).
        bool quickCheck = false;
    };
    enum class Opened { Ok, Damaged, Newer, Failed };
    // A change an existing file older than `version` needs before the
    // schema's statements run on it (a column added to a table an earlier
    // version made), run in the same transaction. A new file gets its
    // tables from the statements alone.
    struct Upgrade {
        int version;
        const char* statement;
    };

    // `name` starts the connection's name (e.g. "quorvi-guide").
    explicit SqliteFile(const QString& name);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Opens `path` (":memory:" for a database of this run only), closing
    // what was open before.
    Opened open(const QString& path, const Schema& schema,
                const std::vector<Upgrade>& upgrades = {});
    void close();
    // The open connection (an invalid one when none is open).
    QSqlDatabase database() const;

    // A file of the user's data: $XDG_DATA_HOME/quorvi/<name>.
    static QString userDataPath(const QString& name);
    // Removes a file with its journal files; false when one stays.
    static bool removeFiles(const QString& path);
    // Moves a file and its journal to `path.<why>-<time>` and returns that
    // name; empty when the file could not be moved.
    static QString setAside(const QString& path, const QString& why);

  private:
    Opened prepare(const Schema& schema, bool inMemory, const std::vector<Upgrade>& upgrades);

    QString name_;
    QString connection_;
};

// Runs one statement with `values` bound in order; false when it failed.
bool runSql(QSqlQuery& q, const QString& sql, const QVariantList& values = {});

}  // namespace quorvi
