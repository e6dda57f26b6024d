// Recordings set for later: kept in their SQLite file across restarts, one
// timer for the next start, and a plan starting two seconds ahead recorded in
// a hidden player of its own while the user's player goes on with another
// programme.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>

#include "controls/Component.h"
#include "controls/mediaplayer/MediaPlayerControl.h"
#include "recording/RecordingPlans.h"
#include "recording/RecordingPlansWindow.h"
#include "recording/RecordingScheduler.h"
#include "sources/ChannelLoadOptions.h"
#include "sources/M3uParser.h"
#include "sources/PlaylistFetch.h"
#include "support/DemoSite.h"
#include "support/DemoSiteSuite.h"
#include "support/QuietPlayer.h"
#include "support/TestServices.h"

namespace quorvi {
namespace {

using test::DemoSite;
using test::waitUntil;

// Every plan from this helper has section 1; loadOptions and channelList keep their defaults
// unless a test sets them.
RecordingPlan plan(const QString& name, const QString& link, const QDateTime& start, int seconds) {
    RecordingPlan p;
    p.name = name;
    p.link = link;
    p.section = 1;
    p.start = start;
    p.seconds = seconds;
    return p;
}

TEST(RecordingPlansFile, PlansSurviveARestartInStartOrder) {
    QTemporaryDir dir;
    // The "quorvi" subfolder does not exist yet; the empty notice shows RecordingPlans created
    // what it needed and opened the file.
    const QString file = QDir(dir.path()).filePath(QStringLiteral("quorvi/recordings.db"));
    const QDateTime at = QDateTime::currentDateTime().addDays(1);
    qint64 later = 0;
    {
        RecordingPlans plans(file);
        EXPECT_TRUE(plans.notice().isEmpty());
        // The evening plan is added first but starts an hour after the morning one, so reading
        // back in start order swaps them. Its id is kept for the remove checks.
        later = *plans.add(plan(QStringLiteral("晚间新闻"), QStringLiteral("http://127.0.0.1/b"),
                                at.addSecs(3600), 1800));
        ASSERT_TRUE(plans.add(
            plan(QStringLiteral("早间新闻"), QStringLiteral("http://127.0.0.1/a"), at, 600)));
    }
    {
        // A separate named connection inspects the file. It lives in its own block so the
        // QSqlDatabase object is gone before removeDatabase, which Qt requires.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    RecordingPlans again(file);
    std::vector<RecordingPlan> kept = again.all();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].name, QStringLiteral("早间新闻"));
    // Compared in whole seconds since the epoch, because that is the precision the stored start
    // keeps.
    EXPECT_EQ(kept[0].start.toSecsSinceEpoch(), at.toSecsSinceEpoch());
    EXPECT_EQ(kept[0].seconds, 600);
    EXPECT_EQ(kept[1].link, QStringLiteral("http://127.0.0.1/b"));
    EXPECT_TRUE(again.remove(later));
    // Removing the same id a second time finds nothing and returns false.
    EXPECT_FALSE(again.remove(later));
    EXPECT_EQ(again.all().size(), 1u);
}

// A file as the version before kept it (no options, no list) is migrated in
// place: its plans stay, and a plan of a channel with headers keeps them.
TEST(RecordingPlansFile, AnOlderFileIsMigratedAndPlansKeepTheirChannelsHeaders) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("recordings.db"));
    const QDateTime at = QDateTime::currentDateTime().addDays(1);
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Run in order: WAL mode, the table without the later columns, one plan with its start in
        // epoch seconds, and user_version 1 marking the older layout.
        for (const QString& s :
             {QStringLiteral("PRAGMA journal_mode=WAL"),
              QStringLiteral("CREATE TABLE IF NOT EXISTS plans ("
                             " id INTEGER PRIMARY KEY, name TEXT NOT NULL, link TEXT NOT NULL,"
                             " section INTEGER NOT NULL, start INTEGER NOT NULL,"
                             " seconds INTEGER NOT NULL)"),
              QStringLiteral("INSERT INTO plans (name, link, section, start, seconds)"
                             " VALUES ('早间新闻', 'http://127.0.0.1/a', 1, %1, 600)")
                  .arg(at.toSecsSinceEpoch()),
              QStringLiteral("PRAGMA user_version=1")})
            ASSERT_TRUE(q.exec(s)) << s.toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    RecordingPlan locked = plan(QStringLiteral("加密体育"), QStringLiteral("http://127.0.0.1/s.ts"),
                                at.addSecs(3600), 1800);
    // The options mix a string value with a string-list value; reading the plan back compares
    // both, so each type must survive storage.
    locked.loadOptions = {
        {QStringLiteral("referrer"), QStringLiteral("http://127.0.0.1/iptv/")},
        {QStringLiteral("http-header-fields"), QStringList{QStringLiteral("Cookie: a=1")}}};
    locked.channelList = QStringLiteral("http://127.0.0.1/iptv/forms.m3u");
    {
        RecordingPlans plans(file);
        EXPECT_TRUE(plans.notice().isEmpty()) << plans.notice().toStdString();
        ASSERT_TRUE(plans.add(locked));
    }
    RecordingPlans again(file);
    const std::vector<RecordingPlan> kept = again.all();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].name, QStringLiteral("早间新闻"));
    EXPECT_EQ(kept[0].link, QStringLiteral("http://127.0.0.1/a"));
    EXPECT_EQ(kept[0].seconds, 600);
    // The migrated plan gets empty options and an empty list rather than failing to load.
    EXPECT_TRUE(kept[0].loadOptions.isEmpty());
    EXPECT_TRUE(kept[0].channelList.isEmpty());
    EXPECT_EQ(kept[1].name, locked.name);
    EXPECT_EQ(kept[1].loadOptions, locked.loadOptions);
    EXPECT_EQ(kept[1].channelList, locked.channelList);
}

TEST(RecordingPlansFile, AFileThatIsNotADatabaseLeavesThePlansInMemory) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("recordings.db"));
    QFile junk(file);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' carry no SQLite header, so opening the file as a database fails.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    RecordingPlans plans(file);
    // A non-empty notice reports the problem, yet plans can still be added and are then kept only
    // for this run.
    EXPECT_FALSE(plans.notice().isEmpty());
    EXPECT_TRUE(plans.add(plan(QStringLiteral("a"), QStringLiteral("http://127.0.0.1/a"),
                               QDateTime::currentDateTime(), 60)));
    EXPECT_EQ(plans.all().size(), 1u);
    EXPECT_EQ(QFileInfo(file).size(), 4096);  // left as it was, for the user
}

// Another start of the program in the middle of a write: the plans are read
// from the file as it is, not kept in memory for the run.
TEST(RecordingPlansFile, AFileAnotherStartWritesIsOpenedAsItIs) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("recordings.db"));
    {
        RecordingPlans first(file);
        ASSERT_TRUE(first.add(plan(QStringLiteral("晚间新闻"), QStringLiteral("http://127.0.0.1/a"),
                                   QDateTime::currentDateTime().addDays(1), 600)));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("w"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        // BEGIN IMMEDIATE takes the write lock without writing anything. In WAL mode readers are
        // not blocked by a writer, so RecordingPlans opens the file and sees the committed plan.
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")));
        {
            RecordingPlans again(file);
            EXPECT_TRUE(again.notice().isEmpty()) << again.notice().toStdString();
            ASSERT_EQ(again.all().size(), 1u);
            EXPECT_EQ(again.all().front().name, QStringLiteral("晚间新闻"));
        }
        // Rolls back the empty transaction to release the lock before the connection closes.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("w"));
}

class RecordingSchedule : public test::DemoSiteSuite {
  protected:
    void SetUp() override {
        test::DemoSiteSuite::SetUp();
        // If the base suite failed fatally (for instance the demo site did not start), the rest of
        // set-up is skipped and gtest does not run the test body.
        if (HasFatalFailure()) return;
        test::testPlayerOptions();
        options.recorder.folder = folder.path();
        // With no overrun, a plan ends right at start plus its seconds, which keeps the scheduler
        // tests short.
        options.overrunSeconds = 0;
    }
    // The recordings go to `folder`, and each test's plans database goes under `data`.
    QTemporaryDir folder;
    QTemporaryDir data;
    RecordingScheduler::Options options;
};

TEST_F(RecordingSchedule, APlanTwoSecondsAheadRecordsBesideWhatTheUserWatches) {
    // The user watches the HD programme.
    QWidget host;
    ComponentInstance mine = createMediaPlayer(&host, test::testPlayerOptions());
    auto* watching = qobject_cast<MediaPlayerControl*>(mine.widget);
    const QString hd = site_->url(QStringLiteral("/media/hd/news.flv"));
    watching->setUrl(hd);
    // The test waits for state 3 and later checks that the user's player still reports it.
    ASSERT_TRUE(waitUntil([&] { return watching->playState() == 3; }, 15000));

    RecordingPlans plans(QDir(data.path()).filePath(QStringLiteral("recordings.db")));
    RecordingScheduler scheduler(plans, options);
    QSignalSpy started(&scheduler, &RecordingScheduler::recordingStarted);
    QSignalSpy ended(&scheduler, &RecordingScheduler::recordingEnded);
    QSignalSpy allEnded(&scheduler, &RecordingScheduler::allEnded);
    // Starts two seconds from now and lasts three seconds.
    const std::optional<qint64> id =
        scheduler.add(plan(QStringLiteral("直播新闻"), site_->url(QStringLiteral("/live/news.ts")),
                           QDateTime::currentDateTime().addSecs(2), 3));
    ASSERT_TRUE(id);
    // A plan for tomorrow does not keep "all ended" (and the shutdown after
    // the recording) from coming.
    const std::optional<qint64> tomorrow =
        scheduler.add(plan(QStringLiteral("明日新闻"), site_->url(QStringLiteral("/live/news.ts")),
                           QDateTime::currentDateTime().addDays(1), 60));
    ASSERT_TRUE(tomorrow);
    // Exactly one single-shot timer is armed, for the earliest start among the plans.
    EXPECT_TRUE(scheduler.nextStart().isActive());
    EXPECT_TRUE(scheduler.nextStart().isSingleShot());
    // Adding returns before the start time, so nothing has started yet.
    EXPECT_TRUE(started.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty(); }, 10000));
    EXPECT_EQ(started.at(0).at(0).toLongLong(), *id);
    // Once the near plan starts, the timer is re-armed for tomorrow's plan, a little under 24
    // hours away. For example, 86,395,000 ms / 3,600,000 gives 23 by integer division.
    EXPECT_EQ(scheduler.nextStart().remainingTime() / 3600000, 23);  // only tomorrow's
    ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }, 15000));
    EXPECT_EQ(ended.at(0).at(0).toLongLong(), *id);
    // "All ended" refers to recordings that have run; a plan still waiting for tomorrow does not
    // hold it back.
    EXPECT_EQ(allEnded.count(), 1);
    // The finished plan is removed from the file while tomorrow's plan stays.
    ASSERT_EQ(plans.all().size(), 1u);
    EXPECT_EQ(plans.all().front().id, *tomorrow);
    // The user's programme played on untouched.
    EXPECT_EQ(watching->playState(), 3);
    EXPECT_EQ(watching->url(), hd);
    const QDir dir(folder.path());
    // The part file must be gone and exactly one finished file must carry the plan's name followed
    // by a space and the time.
    ASSERT_TRUE(waitUntil(
        [&] {
            return dir.entryList({QStringLiteral("*.part.mkv")}, QDir::Files).isEmpty() &&
                   dir.entryList({QStringLiteral("直播新闻 *.mkv")}, QDir::Files).size() == 1;
        },
        5000));
    // The hidden player writes its last part as it closes.
    const QString file = dir.filePath(dir.entryList({QStringLiteral("*.mkv")}).front());
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(file).size() > 0; }, 5000));
}

TEST_F(RecordingSchedule, PassedPlansAreShownMissedOncePlansUnderWayAreJoinedBadLinksAreRefused) {
    RecordingPlans plans(QDir(data.path()).filePath(QStringLiteral("recordings.db")));
    const QDateTime now = QDateTime::currentDateTime();
    // Yesterday's plan ended long ago. The second started 60 s ago with 600 s to run, leaving 540
    // s, so it is joined. Tomorrow's plan waits.
    const qint64 yesterday = *plans.add(plan(
        QStringLiteral("昨天"), site_->url(QStringLiteral("/live/news.ts")), now.addDays(-1), 600));
    const qint64 underWay =
        *plans.add(plan(QStringLiteral("正在播"), site_->url(QStringLiteral("/live/news.ts")),
                        now.addSecs(-60), 600));
    plans.add(plan(QStringLiteral("明天"), site_->url(QStringLiteral("/live/news.ts")),
                   now.addDays(1), 600));
    RecordingScheduler scheduler(plans, options);
    // reschedule sorts the stored plans against the current time: it starts those under way and
    // records those already over as missed.
    scheduler.reschedule();
    EXPECT_EQ(scheduler.running(), std::vector<qint64>{underWay});
    // Yesterday's is shown once as missed in 录制计划, then goes.
    ASSERT_EQ(scheduler.missed(), std::vector<qint64>{yesterday});
    {
        RecordingPlansWindow window(scheduler);
        QListWidget* rows = window.findChild<QListWidget*>(QStringLiteral("计划列表"));
        ASSERT_NE(rows, nullptr);
        QStringList texts;
        for (int i = 0; i < rows->count(); ++i) texts << rows->item(i)->text();
        ASSERT_EQ(texts.size(), 3);
        // 600 seconds is shown as 10 minutes; each row ends with its state after the name and
        // duration.
        EXPECT_TRUE(texts[0].endsWith(QStringLiteral("昨天 (10分钟) · 已错过")))
            << texts[0].toStdString();
        EXPECT_TRUE(texts[1].endsWith(QStringLiteral("正在播 (10分钟) · 录制中")));
        // Accepting the window lets the shown missed plan go, which leaves two plans and an empty
        // missed list.
        window.accept();
    }
    ASSERT_EQ(scheduler.plans().size(), 2u);
    EXPECT_TRUE(scheduler.missed().empty());
    EXPECT_TRUE(scheduler.nextStart().isActive());
    // A file: link is refused, and so is a duration of zero; add then returns an empty optional
    // and stores nothing.
    EXPECT_FALSE(scheduler.add(
        plan(QStringLiteral("x"), QStringLiteral("file:///etc/passwd"), now.addSecs(60), 60)));
    EXPECT_FALSE(scheduler.add(plan(
        QStringLiteral("x"), site_->url(QStringLiteral("/live/news.ts")), now.addSecs(60), 0)));
    // Cancelling the running one ends its recording.
    EXPECT_TRUE(scheduler.cancel(underWay));
    EXPECT_TRUE(scheduler.running().empty());
    EXPECT_EQ(scheduler.plans().size(), 1u);
}

// A plan of a channel the site serves only with its headers (the first of
// its forms list) loads the channel with them.
TEST_F(RecordingSchedule, APlanLoadsItsChannelWithItsHeaders) {
    const QUrl address(site_->url(QStringLiteral("/iptv/forms.m3u")));
    // The forms list is fetched and parsed against its own address; its first channel is one the
    // site serves only with the right headers.
    const FetchedPlaylist fetched = fetchPlaylist(address);
    ASSERT_TRUE(fetched.ok()) << fetched.problem.toStdString();
    const Playlist list = parseM3u(fetched.body, address);
    ASSERT_FALSE(list.channels.empty());
    const Channel& channel = list.channels.front();
    RecordingPlans plans(QDir(data.path()).filePath(QStringLiteral("recordings.db")));
    // The start lies five seconds in the past, so reschedule starts the recording at once.
    RecordingPlan p =
        plan(channel.name, channel.link, QDateTime::currentDateTime().addSecs(-5), 60);
    p.loadOptions = loadOptionsFor(channel);
    const qint64 id = *plans.add(p);
    RecordingScheduler scheduler(plans, options);
    scheduler.reschedule();
    ASSERT_EQ(scheduler.running(), std::vector<qint64>{id});
    // The demo site's access log shows the method, path and status of each request; a 200 for the
    // channel path means the headers were accepted.
    const QString served = QStringLiteral("GET %1 200").arg(QUrl(channel.link).path());
    EXPECT_TRUE(waitUntil([&] { return site_->accessLog().contains(served); }, 15000))
        << site_->accessLog().join(QLatin1Char('\n')).toStdString();
    // From its first request on, not only when it is opened again.
    EXPECT_FALSE(
        site_->accessLog().contains(QStringLiteral("GET %1 403").arg(QUrl(channel.link).path())));
    // Cancelling ends the recording before the scheduler and the site are torn down.
    EXPECT_TRUE(scheduler.cancel(id));
}

}  // namespace
}  // namespace quorvi
