/*
 * Keeps the user's reminders in one SQLite table whose primary key is the channel and the start
 * time, opened once in the constructor through SqliteFile with the schema version, the table's
 * creation statement and a further setting. Every method first checks open_ and gives its empty
 * answer (nothing, false or 0) when the file could not be opened. Otherwise it runs one statement
 * through runSql on a fresh QSqlQuery over file_'s database. Player options are stored as compact
 * JSON text and turned back into a variant map when read.
 */
#include "guide/ReminderStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

namespace quorvi {

namespace {

// A null text would be stored as NULL.
QString text(const QString& s) {
    // The text columns are declared NOT NULL, so an insert that binds a null QString would be
    // refused; an empty string is bound instead.
    return s.isNull() ? QStringLiteral("") : s;
}

}  // namespace

QString ReminderStore::defaultPath() {
    return SqliteFile::userDataPath(QStringLiteral("reminders.db"));
}

ReminderStore::ReminderStore(const QString& path)
    : path_(path.isEmpty() ? defaultPath() : path), file_(QStringLiteral("quorvi-reminders")) {
    // The user's own: a file that cannot be used is left for the user.
    open_ = file_.open(path_, {kSchemaVersion,
                               {"CREATE TABLE IF NOT EXISTS reminders ("
                                " channel TEXT NOT NULL, start INTEGER NOT NULL,"
                                " title TEXT NOT NULL, channel_name TEXT NOT NULL,"
                                " link TEXT NOT NULL, options TEXT NOT NULL,"
                                " PRIMARY KEY (channel, start))"},
                               2000}) == SqliteFile::Opened::Ok;
}

ReminderStore::~ReminderStore() = default;

std::vector<Reminder> ReminderStore::all() const {
    std::vector<Reminder> out;
    if (!open_) return out;
    QSqlQuery q(file_.database());
    // Ties on start are ordered by channel, so reminders at the same minute always come back in
    // the same order.
    if (!runSql(q, QStringLiteral("SELECT channel, start, title, channel_name, link, options"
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
    QSqlQuery q(file_.database());
    // True only when the query ran and returned a row; a failed query counts as absent.
    return runSql(q, QStringLiteral("SELECT 1 FROM reminders WHERE channel = ? AND start = ?"),
                  {channel, start}) &&
           q.next();
}

bool ReminderStore::add(const Reminder& r) {
    if (!open_) return false;
    QSqlQuery q(file_.database());
    // An empty options map is stored as "{}", which all() reads back as an empty map.
    const QString options = QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(r.loadOptions)).toJson(QJsonDocument::Compact));
    return runSql(
        q,
        QStringLiteral("INSERT OR REPLACE INTO reminders"
                       " (channel, start, title, channel_name, link, options)"
                       " VALUES (?, ?, ?, ?, ?, ?)"),
        {text(r.channel), r.start, text(r.title), text(r.channelName), text(r.link), options});
}

bool ReminderStore::remove(const QString& channel, qint64 start) {
    if (!open_) return false;
    QSqlQuery q(file_.database());
    // The result tells whether the statement ran, not whether a row matched, so removing an absent
    // reminder still answers true.
    return runSql(q, QStringLiteral("DELETE FROM reminders WHERE channel = ? AND start = ?"),
                  {channel, start});
}

int ReminderStore::removeBefore(qint64 at) {
    if (!open_) return 0;
    QSqlQuery q(file_.database());
    // The comparison is strict: with at = 1000, a reminder starting at 999 is removed and one
    // starting at 1000 stays.
    if (!runSql(q, QStringLiteral("DELETE FROM reminders WHERE start < ?"), {at})) return 0;
    return q.numRowsAffected();
}

}  // namespace quorvi
