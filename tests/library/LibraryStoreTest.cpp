// The library's SQLite file: what it keeps, in which order, and what happens
// to a damaged file, a file from a newer version and a writer killed with
// SIGKILL in the middle of its writes.

#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>

#include "library/LibraryStore.h"
#include "support/TestServices.h"

using namespace quorvi;

namespace {

constexpr int HD = 0, Stream = 1, Films = 2;

// The writer the kill test starts: this test program again, with the
// library's path in QUORVI_LIBRARY_WRITER. It writes a favourite, a history
// entry and a position per round and reports each finished round on stdout.
[[maybe_unused]] const bool writerMode = [] {
    const QByteArray path = qgetenv("QUORVI_LIBRARY_WRITER");
    if (path.isEmpty()) return false;
    int argc = 1;
    char name[] = "writer";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    LibraryStore store(QString::fromLocal8Bit(path));
    for (int i = 1;; ++i) {
        const QString link = QStringLiteral("http://127.0.0.1/f/%1").arg(i);
        if (!store.addFavourite(Films, {QStringLiteral("片%1").arg(i), link}) ||
            !store.recordPlayed(Stream, {QStringLiteral("台%1").arg(i), link}) ||
            !store.savePosition(QStringLiteral("/films/running.mp4"), i)) {
            std::fputs("failed\n", stdout);
            std::fflush(stdout);
            _exit(1);
        }
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}();

class LibraryStoreTest : public ::testing::Test {
  protected:
    QString file() const { return dir.filePath("quorvi/library.db"); }
    QStringList filesInFolder() const {
        return QDir(dir.filePath("quorvi")).entryList(QDir::Files, QDir::Name);
    }
    QTemporaryDir dir;
};

TEST_F(LibraryStoreTest, FavouritesHistoryAndPositionsSurviveAReopen) {
    {
        LibraryStore store(file());
        EXPECT_TRUE(store.notice().isEmpty()) << store.notice().toStdString();
        EXPECT_TRUE(store.addFavourite(HD, {"湖南卫视", "http://a/1"}));
        EXPECT_TRUE(store.addFavourite(HD, {"浙江卫视", "http://a/2"}));
        // The same link again renames it and keeps its place.
        EXPECT_TRUE(store.addFavourite(HD, {"湖南卫视高清", "http://a/1"}));
        EXPECT_TRUE(store.addFavourite(Films, {"风暴来临", "http://a/1"}));
        EXPECT_TRUE(store.removeFavourite(HD, "http://a/2"));
        EXPECT_TRUE(store.recordPlayed(Stream, {"新闻综合", "http://s/1"}));
        EXPECT_TRUE(store.savePosition("/home/u/电影.mkv", 754));
    }
    LibraryStore store(file());
    EXPECT_TRUE(store.notice().isEmpty());
    EXPECT_EQ(store.favourites(HD), (std::vector<LibraryEntry>{{"湖南卫视高清", "http://a/1"}}));
    EXPECT_EQ(store.favourites(Films), (std::vector<LibraryEntry>{{"风暴来临", "http://a/1"}}));
    EXPECT_TRUE(store.favourites(Stream).empty());
    EXPECT_TRUE(store.isFavourite(Films, "http://a/1"));
    EXPECT_FALSE(store.isFavourite(Stream, "http://a/1"));
    EXPECT_EQ(store.history(Stream), (std::vector<LibraryEntry>{{"新闻综合", "http://s/1"}}));
    EXPECT_EQ(store.position("/home/u/电影.mkv"), 754);
    EXPECT_EQ(store.position("/other"), std::nullopt);
    EXPECT_TRUE(store.clearPosition("/home/u/电影.mkv"));
    EXPECT_EQ(store.position("/home/u/电影.mkv"), std::nullopt);

    // The file is a WAL database of the current schema.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
    db.setDatabaseName(file());
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("PRAGMA journal_mode") && q.next());
        EXPECT_EQ(q.value(0).toString(), "wal");
        ASSERT_TRUE(q.exec("PRAGMA user_version") && q.next());
        EXPECT_EQ(q.value(0).toInt(), LibraryStore::kSchemaVersion);
    }
    db.close();
    db = {};
    QSqlDatabase::removeDatabase("peek");
}

// A provider account's address carries its password: it never reaches the
// library's file, which is not kept secret.
TEST_F(LibraryStoreTest, AddressesCarryingAnAccountsPasswordAreNotWritten) {
    const QString links[] = {"http://panel:8080/live/anna/s3cret/12.ts",
                             "http://panel:8080/movie/anna/s3cret/7.mp4",
                             "http://panel:8080/get.php?username=anna&password=s3cret"};
    {
        LibraryStore store(file());
        for (const QString& link : links) {
            SCOPED_TRACE(link.toStdString());
            EXPECT_FALSE(store.addFavourite(Stream, {"账号频道", link}));
            EXPECT_TRUE(store.recordPlayed(Stream, {"账号频道", link}));
            EXPECT_TRUE(store.savePosition(link, 60));
        }
        EXPECT_TRUE(store.recordPlayed(Stream, {"新闻综合", "http://s/1"}));
    }
    LibraryStore store(file());
    EXPECT_TRUE(store.favourites(Stream).empty());
    ASSERT_EQ(store.history(Stream).size(), 1u);
    for (const QString& link : links) EXPECT_FALSE(store.position(link));
    for (const QString& name : filesInFolder()) {
        QFile raw(dir.filePath("quorvi/" + name));
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        EXPECT_FALSE(raw.readAll().contains("s3cret")) << name.toStdString();
    }
}

TEST_F(LibraryStoreTest, HistoryKeepsTheLastFiftyNewestFirstWithoutDuplicates) {
    LibraryStore store(file());
    for (int i = 1; i <= 60; ++i)
        store.recordPlayed(HD, {QString("台%1").arg(i), QString("http://h/%1").arg(i)});
    store.recordPlayed(Films, {"片", "http://f/1"});
    // Played again: it moves to the top, once, under its newer name.
    store.recordPlayed(HD, {"台20 新名", "http://h/20"});
    const std::vector<LibraryEntry> h = store.history(HD);
    ASSERT_EQ(h.size(), 50u);
    EXPECT_EQ(h[0], (LibraryEntry{"台20 新名", "http://h/20"}));
    EXPECT_EQ(h[1].link, "http://h/60");
    EXPECT_EQ(h[49].link, "http://h/11");  // 20, then 60 … 21, then 19 … 11
    int twenties = 0;
    for (const LibraryEntry& e : h) twenties += e.link == "http://h/20";
    EXPECT_EQ(twenties, 1);
    EXPECT_EQ(store.history(Films).size(), 1u);
}

TEST_F(LibraryStoreTest, DamagedOrNewerFileIsSetAsideAndAFreshOneStarted) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> spoil;
        const char* suffix;
    };
    const Case cases[] = {
        {"garbage",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(8192, '\x5a'));
         },
         ".damaged-"},
        {"torn page",
         [](const QString& path) {
             // A valid header with pages overwritten in the middle.
             {
                 LibraryStore store(path);
                 for (int i = 0; i < 400; ++i)
                     store.addFavourite(HD, {QString(200, 'x'), QString::number(i)});
             }
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_GT(f.size(), 3 * 4096);
             f.seek(2 * 4096);
             f.write(QByteArray(4096, '\xff'));
         },
         ".damaged-"},
        {"newer version",
         [](const QString& path) {
             {
                 LibraryStore store(path);
                 store.addFavourite(HD, {"a", "b"});
             }
             QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newer");
             db.setDatabaseName(path);
             ASSERT_TRUE(db.open());
             QSqlQuery(db).exec("PRAGMA user_version=7");
             db.close();
             db = {};
             QSqlDatabase::removeDatabase("newer");
         },
         ".newer-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir d;
        const QString path = d.filePath("quorvi/library.db");
        QDir().mkpath(d.filePath("quorvi"));
        c.spoil(path);
        const QByteArray spoilt = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        LibraryStore store(path);
        ASSERT_FALSE(store.setAsidePath().isEmpty()) << store.notice().toStdString();
        EXPECT_TRUE(store.setAsidePath().startsWith(path + c.suffix));
        EXPECT_TRUE(store.notice().contains(store.setAsidePath())) << store.notice().toStdString();
        // The old file is kept as it was, for the user to look at.
        QFile aside(store.setAsidePath());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), spoilt);
        // The fresh file works and stays.
        EXPECT_TRUE(store.favourites(HD).empty());
        EXPECT_TRUE(store.addFavourite(HD, {"新", "http://n"}));
        LibraryStore again(path);
        EXPECT_TRUE(again.notice().isEmpty());
        EXPECT_EQ(again.favourites(HD).size(), 1u);
    }
}

// A second start of the program opens the library while the first one is
// in the middle of a write: the file is read as it is, not written, and so
// not taken for a damaged one.
TEST_F(LibraryStoreTest, OpenedWhileAnotherStartWritesItIsKept) {
    {
        LibraryStore store(file());
        ASSERT_TRUE(store.addFavourite(HD, {"湖南卫视", "http://a/1"}));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "writer");
    db.setDatabaseName(file());
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(QSqlQuery(db).exec("BEGIN IMMEDIATE"));
    {
        LibraryStore store(file());
        EXPECT_TRUE(store.notice().isEmpty()) << store.notice().toStdString();
        EXPECT_TRUE(store.setAsidePath().isEmpty());
        EXPECT_TRUE(store.isFavourite(HD, "http://a/1"));
    }
    QSqlQuery(db).exec("ROLLBACK");
    db.close();
    db = {};
    QSqlDatabase::removeDatabase("writer");
    EXPECT_EQ(filesInFolder().join(' ').toStdString(), "library.db");
}

TEST_F(LibraryStoreTest, UnusableFolderKeepsTheLibraryInMemoryForTheRun) {
    // A file where the folder should be.
    QFile blocker(dir.filePath("quorvi"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LibraryStore store(file());
    EXPECT_TRUE(store.notice().contains("本次运行的记录不会保存")) << store.notice().toStdString();
    EXPECT_TRUE(store.addFavourite(HD, {"a", "http://a"}));
    EXPECT_EQ(store.favourites(HD).size(), 1u);
}

TEST_F(LibraryStoreTest, KilledWriterLosesNothingItFinished) {
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVI_LIBRARY_WRITER", file());
    writer.setProcessEnvironment(env);
    writer.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(writer.waitForStarted(10000));
    // Let it write a while, then kill it in the middle of whatever it does.
    int finished = 0;
    QByteArray out;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            out += writer.readAllStandardOutput();
            const QList<QByteArray> lines = out.split('\n');
            if (lines.size() >= 2) finished = lines[lines.size() - 2].toInt();
            return finished >= 150 || out.contains("failed");
        },
        60000))
        << out.right(200).toStdString();
    ASSERT_FALSE(out.contains("failed"));
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    ASSERT_TRUE(writer.waitForFinished(10000));
    out += writer.readAllStandardOutput();
    const QList<QByteArray> lines = out.trimmed().split('\n');
    finished = lines.last().toInt();
    ASSERT_GE(finished, 150);

    LibraryStore store(file());
    EXPECT_TRUE(store.notice().isEmpty()) << store.notice().toStdString();
    const std::vector<LibraryEntry> favourites = store.favourites(Films);
    ASSERT_GE(int(favourites.size()), finished);
    for (int i = 1; i <= finished; ++i)
        EXPECT_EQ(favourites[size_t(i - 1)].link, QString("http://127.0.0.1/f/%1").arg(i));
    const std::vector<LibraryEntry> history = store.history(Stream);
    ASSERT_EQ(history.size(), 50u);
    EXPECT_TRUE(history.front().link == QString("http://127.0.0.1/f/%1").arg(finished) ||
                history.front().link == QString("http://127.0.0.1/f/%1").arg(finished + 1));
    // The position of the last finished round, or of the one under way.
    const std::optional<int> position = store.position("/films/running.mp4");
    ASSERT_TRUE(position.has_value());
    EXPECT_GE(*position, finished);
    EXPECT_LE(*position, finished + 1);
    std::printf("writer killed after %d finished rounds\n", finished);
}

}  // namespace
