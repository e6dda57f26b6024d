/*
 * Keeps recording plans in an SQLite database reached through a Qt SQL connection whose name is
 * unique to each instance. The constructor opens the given file, or defaultPath() when the path is
 * empty, and falls back to an in-memory database with a notice_ text when the folder or file
 * cannot be opened or its schema is newer. all(), add() and remove() each run one statement on
 * that connection. Start times are stored as whole seconds since the epoch, and plans are read
 * back ordered by start, then id.
 */
#include "recording/RecordingPlans.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace quorvi {

namespace {
// Numbers each instance's connection name, so two RecordingPlans never share one Qt connection.
int connections = 0;
}  // namespace

QString RecordingPlans::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quorvi/recordings.db");
}

RecordingPlans::RecordingPlans(const QString& path)
    : connection_(QStringLiteral("quorvi-recordings-%1").arg(++connections)) {
    const QString file = path.isEmpty() ? defaultPath() : path;
    // The folder is created first because SQLite does not create missing directories.
    if (QDir().mkpath(QFileInfo(file).absolutePath()) && open(file)) return;
    notice_ = QStringLiteral("无法打开录制计划文件，本次的录制计划不会保存。");
    // The in-memory fallback keeps plans only for the life of this instance.
    open(QStringLiteral(":memory:"));
}

RecordingPlans::~RecordingPlans() {
    {
        // The handle lives in an inner scope so it is destroyed before removeDatabase, which
        // otherwise reports the connection as still in use.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

bool RecordingPlans::open(const QString& file) {
    // Opening again drops the earlier connection held under the same name.
    if (QSqlDatabase::contains(connection_)) {
        {
            QSqlDatabase old = QSqlDatabase::database(connection_, false);
            old.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open()) return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) return false;
    // A file stamped with a newer schema version is refused rather than altered.
    if (q.value(0).toInt() > kSchemaVersion) return false;
    // WAL journaling is set only on a real file, not on ":memory:".
    if (file != QLatin1String(":memory:")) {
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) return false;
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    // Creates the table only when it is missing, then stamps the current schema version.
    return q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS plans ("
                                 "id INTEGER PRIMARY KEY, name TEXT NOT NULL, link TEXT NOT NULL, "
                                 "section INTEGER NOT NULL, start INTEGER NOT NULL, "
                                 "seconds INTEGER NOT NULL)")) &&
           q.exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
}

std::vector<RecordingPlan> RecordingPlans::all() const {
    std::vector<RecordingPlan> plans;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec(QStringLiteral(
            "SELECT id, name, link, section, start, seconds FROM plans ORDER BY start, id")))
        return plans;
    while (q.next()) {
        RecordingPlan p;
        p.id = q.value(0).toLongLong();
        p.name = q.value(1).toString();
        p.link = q.value(2).toString();
        p.section = q.value(3).toInt();
        // Start comes back at whole-second precision, as it was stored.
        p.start = QDateTime::fromSecsSinceEpoch(q.value(4).toLongLong());
        p.seconds = q.value(5).toInt();
        plans.push_back(p);
    }
    return plans;
}

std::optional<qint64> RecordingPlans::add(const RecordingPlan& plan) {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral(
        "INSERT INTO plans (name, link, section, start, seconds) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(plan.name);
    q.addBindValue(plan.link);
    q.addBindValue(plan.section);
    q.addBindValue(plan.start.toSecsSinceEpoch());
    q.addBindValue(plan.seconds);
    if (!q.exec()) return std::nullopt;
    // The new row's id, which remove() takes.
    return q.lastInsertId().toLongLong();
}

bool RecordingPlans::remove(qint64 id) {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("DELETE FROM plans WHERE id = ?"));
    q.addBindValue(id);
    // Returns false both when the statement fails and when no row had that id.
    return q.exec() && q.numRowsAffected() > 0;
}

}  // namespace quorvi
