// A channel of the user's lists is kept whole wherever the library keeps it:
// its headers (the player options of its load) and its list with its name
// and link, in the favourites and the history, through an older library
// file, and out to an M3U file and back.

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "library/LibraryStore.h"
#include "library/M3uFile.h"

using namespace quorvi;

namespace {

constexpr int Stream = 1;

const LibraryEntry kPage{"新闻联播", "http://127.0.0.1/h/1"};
const LibraryEntry kReferrer{"体育频道",
                             "http://127.0.0.1/s/1.ts",
                             {{"referrer", "http://127.0.0.1/iptv/"}, {"user-agent", "UA/1.0 (x)"}},
                             "http://127.0.0.1/iptv/forms.m3u"};
const LibraryEntry kFields{
    "HTTP 头",
    "http://127.0.0.1/s/2.ts",
    {{"http-header-fields",
      QStringList{"Origin: http://127.0.0.1", "Cookie: a=1; b=2, 3", "X-Form: y"}}},
    "file:///home/u/电视.m3u"};

// Runs statements on a file through a connection of the test's own.
void runOn(const QString& path, const QStringList& statements) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements) ASSERT_TRUE(q.exec(s)) << s.toStdString();
    }
    QSqlDatabase::removeDatabase("old");
}

TEST(ChannelKeptTest, FavouritesAndHistoryKeepEachChannelWholeAcrossAReopen) {
    QTemporaryDir dir;
    const QString path = dir.filePath("quorvi/library.db");
    const struct {
        const char* what;
        LibraryEntry entry;
    } cases[] = {
        {"a page's programme: name and link only", kPage},
        {"referrer and user agent, and its list", kReferrer},
        {"further header fields, and a local list", kFields},
    };
    {
        LibraryStore store(path);
        for (const auto& c : cases) {
            ASSERT_TRUE(store.addFavourite(Stream, c.entry)) << c.what;
            ASSERT_TRUE(store.recordPlayed(Stream, c.entry)) << c.what;
        }
    }
    LibraryStore store(path);
    const std::vector<LibraryEntry> favourites = store.favourites(Stream);
    const std::vector<LibraryEntry> history = store.history(Stream);
    ASSERT_EQ(favourites.size(), std::size(cases));
    ASSERT_EQ(history.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(favourites[i], cases[i].entry);
        EXPECT_EQ(history[std::size(cases) - 1 - i], cases[i].entry);  // newest first
    }
    // The same link again renews what is kept with it.
    LibraryEntry renewed = kReferrer;
    renewed.loadOptions = {{"user-agent", "UA/2.0"}};
    renewed.channelList.clear();
    ASSERT_TRUE(store.addFavourite(Stream, renewed));
    ASSERT_TRUE(store.recordPlayed(Stream, renewed));
    EXPECT_EQ(store.favourites(Stream)[1], renewed);
    EXPECT_EQ(store.history(Stream)[0], renewed);
}

// A library file as the version before kept it: name and link only.
TEST(ChannelKeptTest, AnOlderLibraryFileIsMigratedInPlaceAndKeepsItsRows) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("quorvi"));
    const QString path = dir.filePath("quorvi/library.db");
    runOn(path,
          {"PRAGMA journal_mode=WAL",
           "CREATE TABLE IF NOT EXISTS favourites ("
           " section INTEGER NOT NULL, link TEXT NOT NULL, name TEXT NOT NULL,"
           " added INTEGER NOT NULL, PRIMARY KEY (section, link))",
           "CREATE TABLE IF NOT EXISTS history ("
           " section INTEGER NOT NULL, link TEXT NOT NULL, name TEXT NOT NULL,"
           " played INTEGER NOT NULL, PRIMARY KEY (section, link))",
           "CREATE TABLE IF NOT EXISTS positions ("
           " link TEXT PRIMARY KEY NOT NULL, seconds INTEGER NOT NULL, saved INTEGER NOT NULL)",
           "INSERT INTO favourites VALUES (1, 'http://127.0.0.1/s/1.ts', '体育频道', 1)",
           "INSERT INTO favourites VALUES (1, 'http://127.0.0.1/s/9.ts', '新闻', 2)",
           "INSERT INTO history VALUES (1, 'http://127.0.0.1/s/9.ts', '新闻', 5)",
           "INSERT INTO positions VALUES ('/home/u/电影.mkv', 754, 1)", "PRAGMA user_version=1"});
    {
        LibraryStore store(path);
        EXPECT_TRUE(store.notice().isEmpty()) << store.notice().toStdString();
        EXPECT_TRUE(store.setAsidePath().isEmpty());
        EXPECT_EQ(store.favourites(Stream),
                  (std::vector<LibraryEntry>{{"体育频道", "http://127.0.0.1/s/1.ts"},
                                             {"新闻", "http://127.0.0.1/s/9.ts"}}));
        EXPECT_EQ(store.history(Stream),
                  (std::vector<LibraryEntry>{{"新闻", "http://127.0.0.1/s/9.ts"}}));
        EXPECT_EQ(store.position("/home/u/电影.mkv"), 754);
        // A kept favourite takes its channel's headers when it is kept again.
        ASSERT_TRUE(store.addFavourite(Stream, kReferrer));
        ASSERT_TRUE(store.recordPlayed(Stream, kFields));
    }
    LibraryStore store(path);
    EXPECT_EQ(store.favourites(Stream)[0], kReferrer);
    EXPECT_EQ(store.history(Stream),
              (std::vector<LibraryEntry>{kFields, {"新闻", "http://127.0.0.1/s/9.ts"}}));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("PRAGMA user_version") && q.next());
        EXPECT_EQ(q.value(0).toInt(), LibraryStore::kSchemaVersion);
    }
    QSqlDatabase::removeDatabase("peek");
}

TEST(ChannelKeptTest, ExportWritesTheHeadersAsOptionLinesAndImportReadsThemBack) {
    const QByteArray written = writeM3u({kPage, kReferrer, kFields});
    EXPECT_EQ(QString::fromUtf8(written),
              "#EXTM3U\n"
              "#EXTINF:-1,新闻联播\nhttp://127.0.0.1/h/1\n"
              "#EXTINF:-1,体育频道\n"
              "#EXTVLCOPT:http-referrer=http://127.0.0.1/iptv/\n"
              "#EXTVLCOPT:http-user-agent=UA/1.0 (x)\n"
              "http://127.0.0.1/s/1.ts\n"
              "#EXTINF:-1,HTTP 头\n"
              "#EXTVLCOPT:http-origin=http://127.0.0.1\n"
              "#EXTHTTP:{\"Cookie\":\"a=1; b=2, 3\",\"X-Form\":\"y\"}\n"
              "http://127.0.0.1/s/2.ts\n");
    // The list a channel came from stays with the library; a file stands alone.
    // An imported file is the user's own list: its links carry the mark.
    auto alone = [](LibraryEntry e) {
        e.channelList.clear();
        e.loadOptions.insert("own-list", true);
        return e;
    };
    // Another player's file: headers in a link's suffix and a Kodi property.
    const QByteArray others =
        "#EXTINF:-1,后缀\nhttp://127.0.0.1/s/3.ts|Referer=http%3A%2F%2Fa%2F&User-Agent=K%2F1\n"
        "#EXTINF:-1,属性\n#KODIPROP:inputstream.adaptive.stream_headers=X-Key=1\n"
        "http://127.0.0.1/s/4.ts\n";
    const M3uContents read = readM3u(written + others, 100);
    EXPECT_EQ(read.refused, 0);
    EXPECT_EQ(read.entries, (std::vector<LibraryEntry>{
                                alone(kPage), alone(kReferrer), alone(kFields),
                                alone({"后缀",
                                       "http://127.0.0.1/s/3.ts",
                                       {{"referrer", "http://a/"}, {"user-agent", "K/1"}}}),
                                alone({"属性",
                                       "http://127.0.0.1/s/4.ts",
                                       {{"http-header-fields", QStringList{"X-Key: 1"}}}})}));
}

}  // namespace
