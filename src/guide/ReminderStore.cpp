#include "guide/ReminderStore.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace quorvi {

namespace {

QAtomicInteger<int> connectionCount;

bool run(QSqlQuery& q, const QString& sql, const QVariantList& values = {}) {
    if (!q.prepare(sql)) return false;
    for (const QVariant& v : values) q.addBindValue(v);
    return q.exec();
}

// A null text would be stored as NULL.
QString text(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

}  // namespace

QString ReminderStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quorvi/reminders.db");
}

ReminderStore::ReminderStore(const QString& path)
    : path_(path.isEmpty() ? defaultPath() : path),
      connection_(QStringLiteral("quorvi-reminders-%1").arg(++connectionCount)) {
    open_ = openFile();
}

ReminderStore::~ReminderStore() {
    if (!QSqlDatabase::contains(connection_)) return;
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
}

bool ReminderStore::openFile() {
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path_);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open()) return false;
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("PRAGMA user_version")) || !q.next() ||
        q.value(0).toInt() > kSchemaVersion)
        return false;
    if (!run(q, QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next() ||
        q.value(0).toString() != QLatin1String("wal"))
        return false;
    return run(q, QStringLiteral("CREATE TABLE IF NOT EXISTS reminders ("
                                 " channel TEXT NOT NULL, start INTEGER NOT NULL,"
                                 " title TEXT NOT NULL, channel_name TEXT NOT NULL,"
                                 " link TEXT NOT NULL, options TEXT NOT NULL,"
                                 " PRIMARY KEY (channel, start))")) &&
           run(q, QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
}

std::vector<Reminder> ReminderStore::all() const {
    std::vector<Reminder> out;
    if (!open_) return out;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!run(q, QStringLiteral("SELECT channel, start, title, channel_name, link, options"
                               " FROM reminders ORDER BY start, channel")))
        return out;
    while (q.next())
        out.push_back(
            {q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString(),
             q.value(3).toString(), q.value(4).toString(),
             QJsonDocument::fromJson(q.value(5).toString().toUtf8()).object().toVariantMap()});
    return out;
}

bool ReminderStore::contains(const QString& channel, qint64 start) const {
    if (!open_) return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    return run(q, QStringLiteral("SELECT 1 FROM reminders WHERE channel = ? AND start = ?"),
               {channel, start}) &&
           q.next();
}

bool ReminderStore::add(const Reminder& r) {
    if (!open_) return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    const QString options = QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(r.loadOptions)).toJson(QJsonDocument::Compact));
    return run(
        q,
        QStringLiteral("INSERT OR REPLACE INTO reminders"
                       " (channel, start, title, channel_name, link, options)"
                       " VALUES (?, ?, ?, ?, ?, ?)"),
        {text(r.channel), r.start, text(r.title), text(r.channelName), text(r.link), options});
}

bool ReminderStore::remove(const QString& channel, qint64 start) {
    if (!open_) return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    return run(q, QStringLiteral("DELETE FROM reminders WHERE channel = ? AND start = ?"),
               {channel, start});
}

int ReminderStore::removeBefore(qint64 at) {
    if (!open_) return 0;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!run(q, QStringLiteral("DELETE FROM reminders WHERE start < ?"), {at})) return 0;
    return q.numRowsAffected();
}

}  // namespace quorvi
