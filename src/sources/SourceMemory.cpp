/*
 * Keeps one link per channel in a SQLite table and hands it back on later starts. Each remember
 * replaces the channel's row, and a link that was never kept comes back empty.
 */
#include "sources/SourceMemory.h"

#include <QSqlQuery>
#include <QVariant>

namespace quorvi {

namespace {

const SqliteFile::Schema kSchema{1,
                                 {"CREATE TABLE IF NOT EXISTS good_sources ("
                                  " channel TEXT PRIMARY KEY, link TEXT NOT NULL)"},
                                 2000};

}  // namespace

SourceMemory::SourceMemory(const QString& path) : file_(QStringLiteral("quorvi-sources")) {
    const QString where =
        path.isEmpty() ? SqliteFile::userDataPath(QStringLiteral("sources.db")) : path;
    // When the file cannot be opened, the same schema is opened in memory instead, so link and
    // remember still work but nothing outlives this run.
    if (file_.open(where, kSchema) != SqliteFile::Opened::Ok)
        file_.open(QStringLiteral(":memory:"), kSchema);
}

SourceMemory::~SourceMemory() = default;

QString SourceMemory::link(const QString& channel) const {
    QSqlQuery q(file_.database());
    // An empty channel, a failed query and a channel with no row all give an empty link.
    if (channel.isEmpty() ||
        !runSql(q, QStringLiteral("SELECT link FROM good_sources WHERE channel = ?"), {channel}) ||
        !q.next())
        return {};
    return q.value(0).toString();
}

void SourceMemory::remember(const QString& channel, const QString& link) {
    // Empty channels and empty links are ignored, so link never finds an empty value.
    if (channel.isEmpty() || link.isEmpty()) return;
    QSqlQuery q(file_.database());
    // The upsert keeps one row per channel: the newest link replaces the old one.
    runSql(q,
           QStringLiteral("INSERT INTO good_sources (channel, link) VALUES (?, ?)"
                          " ON CONFLICT(channel) DO UPDATE SET link = excluded.link"),
           {channel, link});
}

}  // namespace quorvi
