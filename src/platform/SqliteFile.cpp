#include "platform/SqliteFile.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace quorvi {

namespace {

QAtomicInteger<int> connectionCount;

const QLatin1String kInMemory(":memory:");

// SQLite's own word that the file is no database of its kind: not a
// database (SQLITE_NOTADB) or a damaged one (SQLITE_CORRUPT). Anything else
// (busy, locked, no access, out of memory) leaves the file alone.
SqliteFile::Opened failure(const QSqlQuery& q) {
    const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
    return code == 26 || code == 11 ? SqliteFile::Opened::Damaged : SqliteFile::Opened::Failed;
}

}  // namespace

bool runSql(QSqlQuery& q, const QString& sql, const QVariantList& values) {
    if (!q.prepare(sql)) return false;
    for (const QVariant& v : values) q.addBindValue(v);
    return q.exec();
}

SqliteFile::SqliteFile(const QString& name) : name_(name) {}

SqliteFile::~SqliteFile() {
    close();
}

void SqliteFile::close() {
    if (connection_.isEmpty() || !QSqlDatabase::contains(connection_)) return;
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
    connection_.clear();
}

QSqlDatabase SqliteFile::database() const {
    return QSqlDatabase::database(connection_, false);
}

SqliteFile::Opened SqliteFile::open(const QString& path, const Schema& schema,
                                    const std::vector<Upgrade>& upgrades) {
    close();
    const bool inMemory = path == kInMemory;
    if (!inMemory && !QDir().mkpath(QFileInfo(path).absolutePath())) return Opened::Failed;
    connection_ = QStringLiteral("%1-%2").arg(name_).arg(++connectionCount);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(schema.busyTimeoutMs));
        if (!db.open()) return Opened::Failed;
    }
    return prepare(schema, inMemory, upgrades);
}

SqliteFile::Opened SqliteFile::prepare(const Schema& schema, bool inMemory,
                                       const std::vector<Upgrade>& upgrades) {
    QSqlQuery q(database());
    // The first read of the file: a file that is no database fails here.
    if (!runSql(q, QStringLiteral("PRAGMA user_version")) || !q.next()) return failure(q);
    const int version = q.value(0).toInt();
    if (version > schema.version) return Opened::Newer;
    if (schema.quickCheck) {
        if (!runSql(q, QStringLiteral("PRAGMA quick_check")) || !q.next()) return failure(q);
        if (q.value(0).toString() != QLatin1String("ok")) return Opened::Damaged;
    }
    if (!inMemory) {
        // A file already in WAL mode stays so without a write.
        if (!runSql(q, QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next()) return failure(q);
        if (q.value(0).toString() != QLatin1String("wal")) return Opened::Failed;
    }
    // With the WAL journal a commit survives the end of the process at any
    // moment; only a power loss may take the last commits.
    runSql(q, QStringLiteral("PRAGMA synchronous=NORMAL"));
    if (version == schema.version) return Opened::Ok;

    // A new or older file: its tables, written at once rather than after a
    // read (a read turned into a write fails at once when another
    // connection wrote meanwhile).
    if (!runSql(q, QStringLiteral("BEGIN IMMEDIATE"))) return failure(q);
    const auto giveUp = [&q](Opened result) {
        runSql(q, QStringLiteral("ROLLBACK"));
        return result;
    };
    // Another start of the program may have made them meanwhile.
    if (!runSql(q, QStringLiteral("PRAGMA user_version")) || !q.next()) return giveUp(failure(q));
    const int now = q.value(0).toInt();
    if (now > schema.version) return giveUp(Opened::Newer);
    if (now < schema.version) {
        if (now > 0)
            for (const Upgrade& upgrade : upgrades)
                if (now < upgrade.version && !runSql(q, QString::fromLatin1(upgrade.statement)))
                    return giveUp(failure(q));
        for (const char* statement : schema.statements)
            if (!runSql(q, QString::fromLatin1(statement))) return giveUp(failure(q));
        if (!runSql(q, QStringLiteral("PRAGMA user_version=%1").arg(schema.version)))
            return giveUp(failure(q));
    }
    if (!runSql(q, QStringLiteral("COMMIT"))) return giveUp(failure(q));
    return Opened::Ok;
}

QString SqliteFile::userDataPath(const QString& name) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quorvi/") + name;
}

bool SqliteFile::removeFiles(const QString& path) {
    bool removed = true;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QString file = path + QLatin1String(suffix);
        if (QFileInfo::exists(file) && !QFile::remove(file)) removed = false;
    }
    return removed;
}

QString SqliteFile::setAside(const QString& path, const QString& why) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = path + QLatin1Char('.') + why + QLatin1Char('-') + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QLatin1Char('.') + why + QLatin1Char('-') + stamp + QLatin1Char('-') +
                 QString::number(n);
    if (!QFile::rename(path, target)) return {};
    // The journal belongs to the file set aside; left here, it would be
    // applied to a fresh one.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString journal = path + QLatin1String(suffix);
        if (QFileInfo::exists(journal) && !QFile::rename(journal, target + QLatin1String(suffix)))
            QFile::remove(journal);
    }
    return target;
}

}  // namespace quorvi
