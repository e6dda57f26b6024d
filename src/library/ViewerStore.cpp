/*
 * Keeps per-channel audio, subtitle and picture-shape choices, and named on/off switches, in its
 * own SQLite file. Unlike LibraryStore, it opens the file without upgrades and writes no notice. A
 * damaged or newer file is moved aside and a new one opened, and when that fails it runs in memory
 * with persistent_ set to false. Readers return defaults when a row is missing or the query fails.
 */
#include "library/ViewerStore.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>
#include <iterator>

namespace quorvi {

namespace {

// Every choice column has a default, so a row stays valid whichever fields were set. saved holds
// milliseconds since the epoch and is used for trimming.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS channel_choices ("
    " channel TEXT PRIMARY KEY NOT NULL, audio_lang TEXT NOT NULL DEFAULT '',"
    " sub_lang TEXT NOT NULL DEFAULT '', subs_off INTEGER NOT NULL DEFAULT 0,"
    " shape INTEGER NOT NULL DEFAULT 0, saved INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS switches ("
    " name TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
};

QString notNull(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

}  // namespace

QString ViewerStore::defaultPath() {
    return SqliteFile::userDataPath(QStringLiteral("viewer.db"));
}

ViewerStore::ViewerStore(const QString& path)
    : path_(path.isEmpty() ? defaultPath() : path), file_(QStringLiteral("quorvi-viewer")) {
    const SqliteFile::Schema schema{
        kSchemaVersion, {std::begin(kSchema), std::end(kSchema)}, 2000, true};
    SqliteFile::Opened result = file_.open(path_, schema);
    if (result == SqliteFile::Opened::Damaged || result == SqliteFile::Opened::Newer) {
        file_.close();
        setAside_ = SqliteFile::setAside(path_, result == SqliteFile::Opened::Damaged
                                                    ? QStringLiteral("damaged")
                                                    : QStringLiteral("newer"));
        // An empty set-aside path means the move failed, so no reopen is tried.
        result = setAside_.isEmpty() ? SqliteFile::Opened::Failed : file_.open(path_, schema);
    }
    // persistent_ is true only when the file itself, not the in-memory fallback, is in use.
    persistent_ = result == SqliteFile::Opened::Ok;
    if (!persistent_) file_.open(QStringLiteral(":memory:"), schema);
}

ViewerStore::~ViewerStore() = default;

// An empty channel, a failed query or a missing row all give a default-built ChannelChoice.
ChannelChoice ViewerStore::choice(const QString& channel) const {
    ChannelChoice c;
    QSqlQuery q(file_.database());
    if (channel.isEmpty() ||
        !runSql(q,
                QStringLiteral("SELECT audio_lang, sub_lang, subs_off, shape FROM "
                               "channel_choices WHERE channel = ?"),
                {channel}) ||
        !q.next())
        return c;
    c.audioLanguage = q.value(0).toString();
    c.subtitleLanguage = q.value(1).toString();
    c.subtitlesOff = q.value(2).toInt() != 0;
    // The stored integer goes back through pictureShapeFromInt, matching int(c.shape) used when
    // writing.
    c.shape = pictureShapeFromInt(q.value(3).toInt());
    return c;
}

// An empty channel is refused, because it could never be read back through choice().
bool ViewerStore::setChoice(const QString& channel, const ChannelChoice& c) {
    if (channel.isEmpty()) return false;
    QSqlDatabase db = file_.database();
    // The upsert and the trim are committed together or rolled back together by hand.
    if (!db.transaction()) return false;
    QSqlQuery q(db);
    const bool ok =
        runSql(q,
               QStringLiteral("INSERT INTO channel_choices "
                              "(channel, audio_lang, sub_lang, subs_off, shape, saved) "
                              "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (channel) DO UPDATE SET "
                              "audio_lang = excluded.audio_lang, sub_lang = excluded.sub_lang, "
                              "subs_off = excluded.subs_off, shape = excluded.shape, "
                              "saved = excluded.saved"),
               {channel, notNull(c.audioLanguage), notNull(c.subtitleLanguage),
                c.subtitlesOff ? 1 : 0, int(c.shape), QDateTime::currentMSecsSinceEpoch()}) &&
        runSql(q,
               QStringLiteral("DELETE FROM channel_choices WHERE channel NOT IN "
                              "(SELECT channel FROM channel_choices ORDER BY saved DESC LIMIT %1)")
                   .arg(kChannelsKept));
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

// Returns fallback when the switch was never set or could not be read.
bool ViewerStore::flag(const QString& name, bool fallback) const {
    QSqlQuery q(file_.database());
    if (!runSql(q, QStringLiteral("SELECT value FROM switches WHERE name = ?"), {name}) ||
        !q.next())
        return fallback;
    return q.value(0).toInt() != 0;
}

// A single upsert statement, so no transaction is needed.
bool ViewerStore::setFlag(const QString& name, bool on) {
    QSqlQuery q(file_.database());
    return runSql(q,
                  QStringLiteral("INSERT INTO switches (name, value) VALUES (?, ?) "
                                 "ON CONFLICT (name) DO UPDATE SET value = excluded.value"),
                  {name, on ? 1 : 0});
}

}  // namespace quorvi
