/*
 * Keeps recording plans in a SQLite table through SqliteFile. The constructor opens the user's
 * file with its schema and upgrades, or an in-memory database with a notice when that fails. all()
 * reads every row back into plans, add() writes one and returns its row id, and remove() deletes
 * one by id. Start times are stored as whole seconds since the epoch, so any milliseconds of a
 * plan's start are lost on the way through.
 */
#include "recording/RecordingPlans.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

#include "controls/mpv/LoadOptionsText.h"
#include "platform/ShownAddress.h"

namespace quorvi {

namespace {

const SqliteFile::Schema kSchema{RecordingPlans::kSchemaVersion,
                                 {"CREATE TABLE IF NOT EXISTS plans ("
                                  " id INTEGER PRIMARY KEY, name TEXT NOT NULL, link TEXT NOT NULL,"
                                  " section INTEGER NOT NULL, start INTEGER NOT NULL,"
                                  " seconds INTEGER NOT NULL, options TEXT NOT NULL DEFAULT '',"
                                  " list TEXT NOT NULL DEFAULT '')"},
                                 2000};

// An empty text, never SQL's NULL (a null QString binds as NULL).
QString notNull(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// A file of version 1 kept no options and no list.
const std::vector<SqliteFile::Upgrade> kUpgrades = {
    {2, "ALTER TABLE plans ADD COLUMN options TEXT NOT NULL DEFAULT ''"},
    {2, "ALTER TABLE plans ADD COLUMN list TEXT NOT NULL DEFAULT ''"},
};

}  // namespace

QString RecordingPlans::defaultPath() {
    return SqliteFile::userDataPath(QStringLiteral("recordings.db"));
}

RecordingPlans::RecordingPlans(const QString& path) : file_(QStringLiteral("quorvi-recordings")) {
    // The user's own: a file that cannot be used is left for the user.
    if (file_.open(path.isEmpty() ? defaultPath() : path, kSchema, kUpgrades) ==
        SqliteFile::Opened::Ok)
        return;
    notice_ = QStringLiteral("无法打开录制计划文件，本次的录制计划不会保存。");
    // The fallback gets the schema but no upgrades: the in-memory table is created with every
    // column of the current version.
    file_.open(QStringLiteral(":memory:"), kSchema);
}

RecordingPlans::~RecordingPlans() = default;

std::vector<RecordingPlan> RecordingPlans::all() const {
    std::vector<RecordingPlan> plans;
    QSqlQuery q(file_.database());
    // A failed query gives an empty list, the same result as having no plans.
    if (!runSql(q, QStringLiteral(
                       "SELECT id, name, link, section, start, seconds, options, list FROM plans"
                       " ORDER BY start, id")))
        return plans;
    while (q.next()) {
        RecordingPlan p;
        p.id = q.value(0).toLongLong();
        p.name = q.value(1).toString();
        p.link = q.value(2).toString();
        p.section = q.value(3).toInt();
        p.start = QDateTime::fromSecsSinceEpoch(q.value(4).toLongLong());
        p.seconds = q.value(5).toInt();
        p.loadOptions = loadOptionsFromText(q.value(6).toString());
        p.channelList = q.value(7).toString();
        plans.push_back(p);
    }
    return plans;
}

std::optional<qint64> RecordingPlans::add(const RecordingPlan& plan) {
    // The plans' file is not kept secret: an address carrying a provider
    // account's password is not written to it.
    if (withoutPasswords(plan.link) != plan.link) return std::nullopt;
    QSqlQuery q(file_.database());
    if (!runSql(q,
                QStringLiteral("INSERT INTO plans (name, link, section, start, seconds, options,"
                               " list) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {plan.name, plan.link, plan.section, plan.start.toSecsSinceEpoch(), plan.seconds,
                 notNull(loadOptionsToText(plan.loadOptions)), notNull(plan.channelList)}))
        return std::nullopt;
    // The new row's INTEGER PRIMARY KEY becomes the plan's id.
    return q.lastInsertId().toLongLong();
}

bool RecordingPlans::remove(qint64 id) {
    QSqlQuery q(file_.database());
    // Returns true only when a row was deleted; an unknown id, or one already removed, gives
    // false.
    return runSql(q, QStringLiteral("DELETE FROM plans WHERE id = ?"), {id}) &&
           q.numRowsAffected() > 0;
}

bool anyPlanDueBefore(const std::vector<RecordingPlan>& plans, const QDateTime& now,
                      const QDateTime& until, int overrun) {
    return std::any_of(plans.cbegin(), plans.cend(), [&](const RecordingPlan& p) {
        // Example with now 20:00 and until 20:10: a plan from 20:05 counts. A plan from 19:00 for
        // 1800 seconds with an overrun of 120 ended at 19:32 and does not count. A plan starting
        // at exactly 20:10 does not count either, because both bounds are strict.
        return p.start < until && p.end(overrun) > now;
    });
}

}  // namespace quorvi
