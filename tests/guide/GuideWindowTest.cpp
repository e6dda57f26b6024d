// The guide in the real MainWindow: the column "正在播出" and the media
// player's status name of a channel list at a programme boundary (a clock
// set by the test), the schedule window and reminders across a restart.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "app/GlobalState.h"
#include "app/MainWindow.h"
#include "app/SectionButtons.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ProgrammeList.h"
#include "features/channels/ChannelListRows.h"
#include "features/guide/GuideFeatures.h"
#include "features/guide/NowPlayingColumn.h"
#include "features/guide/ProgrammeSearchWindow.h"
#include "features/guide/Reminders.h"
#include "features/guide/ScheduleWindow.h"
#include "features/library/LibraryFeatures.h"
#include "features/recording/RecordingFeatures.h"
#include "guide/GuideStore.h"
#include "guide/ReminderStore.h"
#include "library/Favourites.h"
#include "platform/Http.h"
#include "playback/Playback.h"
#include "playback/StatusDisplay.h"
#include "recording/RecordingScheduler.h"
#include "support/MainWindowSuite.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

qint64 local(int day, int h, int m) {
    return QDateTime(QDate(2026, 1, day), QTime(h, m)).toSecsSinceEpoch();
}

class GuideWindowTest : public MainWindowSuite {
  protected:
    void SetUp() override {
        MainWindowSuite::SetUp();
        if (HasFatalFailure()) return;
        ts.clock->time = QDateTime(QDate(2026, 1, 1), QTime(12, 0));
    }

    // The guide of the demo list's news channel (its other channels have none).
    void writeGuide(const std::vector<Programme>& programmes) {
        GuideStore store(data.path() + "/quorvi/guide.db");
        ASSERT_TRUE(store.isOpen());
        ASSERT_GT(store.beginImport("test"), 0);
        for (const Programme& p : programmes) ASSERT_EQ(store.add(p), GuideStore::Added::Stored);
        ASSERT_TRUE(store.finishImport(true));
    }

    ProgrammeList& programmes() { return window->catalogue().programmeList(Section::StreamTv); }
    QString status() const { return window->ui().状态标签->text(); }
    // Runs `action` and waits until the column has been written from the guide.
    bool columnWritten(const std::function<void()>& action) {
        int written = 0;
        const auto c = QObject::connect(&window->nowPlaying(), &NowPlayingColumn::updated,
                                        window.get(), [&written] { ++written; });
        action();
        const bool ok = waitUntil([&] { return written > 0; }, 10000);
        QObject::disconnect(c);
        return ok;
    }
    // Runs `action` and waits until the schedule window has read the guide.
    bool scheduleLoaded(const std::function<void()>& action) {
        int loaded = 0;
        QMetaObject::Connection c;
        const auto watch = [&] {
            if (ScheduleWindow* w = window->guide().scheduleWindow(); w && !c)
                c = QObject::connect(w, &ScheduleWindow::loaded, window.get(),
                                     [&loaded] { ++loaded; });
        };
        watch();
        action();
        watch();
        const bool ok = waitUntil([&] { return loaded > 0; }, 10000);
        QObject::disconnect(c);
        return ok;
    }
    // The news group of the demo list, shown with the test's guide. The list
    // is a copy without the site's guide address: that guide, written around
    // the real time, would arrive in the guide file whenever its import ends.
    void showNews() {
        bool ok = false;
        QString list = QString::fromUtf8(CurlHttp::fetch(site_->url("/iptv/index.m3u"), {}, &ok));
        ASSERT_TRUE(ok);
        list.remove(QRegularExpression(QStringLiteral(" url-tvg=\"[^\"]*\"")));
        ASSERT_FALSE(list.contains(QStringLiteral("url-tvg")));
        QFile copy(data.path() + "/index.m3u");
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(list.toUtf8());
        copy.close();
        ASSERT_TRUE(columnWritten([&] {
            window->channelListRows().addAndShow(QUrl::fromLocalFile(copy.fileName()));
        })) << status().toStdString();
        ASSERT_EQ(programmes().rowCount(), 2);
        ASSERT_EQ(programmes().text(0, 1), "演示新闻台");
    }
    // A list of two channels with an archive in the Chinese lists' form: the
    // news channel's, and one whose archive holds nothing.
    void showArchiveList() {
        const QString seek = "?playseek=${(b)yyyyMMddHHmmss}-${(e)yyyyMMddHHmmss}";
        QFile list(data.path() + "/archive.m3u");
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(("#EXTM3U\n#EXTINF:-1 tvg-id=\"news.demo\" catchup=\"default\" "
                    "catchup-days=\"2\" catchup-source=\"" +
                    site_->url("/iptv/archive/news.ts") + seek + "\",回看新闻台\n" +
                    site_->url("/live/news.ts") +
                    "\n#EXTINF:-1 catchup=\"default\" catchup-source=\"" +
                    site_->url("/iptv/archive/none.ts") + seek + "\",无存档台\n" +
                    site_->url("/live/news.ts") + "\n")
                       .toUtf8());
        list.close();
        ASSERT_TRUE(columnWritten([&] {
            window->channelListRows().addAndShow(QUrl::fromLocalFile(list.fileName()));
        })) << status().toStdString();
    }
    bool logged(const QString& line, int ms = 10000) {
        return waitUntil([&] { return site_->accessLog().contains(line); }, ms);
    }
};

TEST_F(GuideWindowTest, ColumnAndStatusNameChangeAtTheBoundary) {
    writeGuide({{"id:news.demo", local(1, 11, 30), local(1, 12, 30), "午间新闻", "今日要闻"},
                {"id:news.demo", local(1, 12, 30), local(1, 13, 0), "天气预报", {}}});
    open();
    showNews();
    const QAbstractItemModel& model = programmes().model();
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "正在播出");
    EXPECT_EQ(programmes().text(0, 3), "午间新闻");
    EXPECT_EQ(programmes().text(1, 3), "");  // no guide for this channel
    EXPECT_TRUE(window->nowPlaying().boundaryTimer().isActive());

    // The media player's texts name the channel with its programme; one
    // without a guide by its name alone.
    programmes().setCurrentRow(1);
    window->playback().status().onOpenState(10);
    EXPECT_EQ(status(), " 正在连接服务器上的媒体文件新闻直播间");
    programmes().setCurrentRow(0);
    window->playback().status().onOpenState(10);
    EXPECT_EQ(status(), " 正在连接服务器上的媒体文件演示新闻台 · 午间新闻");

    // At the boundary the column and the text still on show change.
    ts.clock->time = QDateTime(QDate(2026, 1, 1), QTime(12, 30));
    ASSERT_TRUE(columnWritten([&] { window->nowPlaying().boundaryTimer().start(0); }));
    EXPECT_EQ(programmes().text(0, 3), "天气预报");
    EXPECT_EQ(status(), " 正在连接服务器上的媒体文件演示新闻台 · 天气预报");
    EXPECT_TRUE(window->nowPlaying().boundaryTimer().isActive());  // 13:00 comes next

    // After the last programme: nothing on, no boundary left to wait for.
    ts.clock->time = QDateTime(QDate(2026, 1, 1), QTime(13, 0));
    ASSERT_TRUE(columnWritten([&] { window->nowPlaying().boundaryTimer().start(0); }));
    EXPECT_EQ(programmes().text(0, 3), "");
    EXPECT_EQ(status(), " 正在连接服务器上的媒体文件演示新闻台");
    EXPECT_FALSE(window->nowPlaying().boundaryTimer().isActive());

    // Another category's programmes: the designed three columns, no timer.
    ts.clock->time = QDateTime(QDate(2026, 1, 1), QTime(12, 0));
    ASSERT_TRUE(columnWritten([&] { window->nowPlaying().guideChanged(); }));
    EXPECT_TRUE(window->nowPlaying().boundaryTimer().isActive());
    window->catalogue().fillProgrammes(Section::StreamTv, {{"某节目", "http://127.0.0.1/x"}});
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_FALSE(window->nowPlaying().boundaryTimer().isActive());
    programmes().setCurrentRow(0);
    window->playback().status().onOpenState(10);
    EXPECT_EQ(status(), " 正在连接服务器上的媒体文件某节目");
}

// The news channel's day: one programme over, the one on, one later today,
// one tomorrow evening and one the day after (beyond the schedule).
std::vector<Programme> newsDay() {
    return {{"id:news.demo", local(1, 10, 0), local(1, 11, 0), "早间回顾", {}},
            {"id:news.demo", local(1, 11, 30), local(1, 12, 30), "午间新闻", "今日要闻"},
            {"id:news.demo", local(1, 12, 30), local(1, 13, 0), "天气预报", {}},
            {"id:news.demo", local(2, 20, 0), local(2, 21, 0), "明晚剧场", "第一集"},
            {"id:news.demo", local(3, 8, 0), local(3, 9, 0), "后天早间", {}}};
}

QStringList column(const QTreeWidget* rows, int c) {
    QStringList out;
    for (int i = 0; i < rows->topLevelItemCount(); ++i) out << rows->topLevelItem(i)->text(c);
    return out;
}

TEST_F(GuideWindowTest, ScheduleFromTheRowMenuAndCtrlGListsTodayAndTomorrowWithTheCurrentMarked) {
    writeGuide(newsDay());
    open();
    showNews();

    // The row's menu offers "节目单" for a channel.
    QMenu* menu = window->library().favourites().menuFor(1, 0);
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "节目单") entry = a;
    ASSERT_NE(entry, nullptr);
    ScheduleWindow* schedule = nullptr;
    ASSERT_TRUE(scheduleLoaded([&] {
        entry->trigger();
        schedule = window->guide().scheduleWindow();
    }));
    delete menu;
    ASSERT_NE(schedule, nullptr);
    EXPECT_TRUE(schedule->isVisible());
    EXPECT_EQ(schedule->windowTitle(), "节目单 - 演示新闻台");
    QTreeWidget* rows = schedule->rows();
    EXPECT_EQ(column(rows, ScheduleWindow::TimeColumn),
              (QStringList{"今天 10:00-11:00", "今天 11:30-12:30", "今天 12:30-13:00",
                           "明天 20:00-21:00"}));
    EXPECT_EQ(column(rows, ScheduleWindow::TitleColumn),
              (QStringList{"早间回顾", "午间新闻", "天气预报", "明晚剧场"}));
    EXPECT_EQ(column(rows, ScheduleWindow::MarkColumn), (QStringList{"", "▶", "", ""}));
    // The current one is chosen: its description below, no reminder for it.
    EXPECT_EQ(rows->currentItem(), rows->topLevelItem(1));
    EXPECT_EQ(schedule->description()->text(), "今日要闻");
    EXPECT_FALSE(schedule->remindButton()->isEnabled());
    // Today's past programme is listed, but this channel has no archive.
    emit rows->itemActivated(rows->topLevelItem(0), ScheduleWindow::TitleColumn);
    EXPECT_EQ(schedule->notice()->text(), "这个频道没有回看");
    EXPECT_EQ(column(rows, ScheduleWindow::ReminderColumn), (QStringList{"", "", "", ""}));
    rows->setCurrentItem(rows->topLevelItem(3));
    EXPECT_EQ(schedule->description()->text(), "第一集");
    EXPECT_TRUE(schedule->remindButton()->isEnabled());
    EXPECT_EQ(schedule->remindButton()->text(), "提醒我");

    // Ctrl+G on the list: the focused row's channel in the same window; this
    // one has no guide.
    window->show();
    QApplication::setActiveWindow(window.get());
    programmes().setCurrentRow(1);
    programmes().focus();
    ASSERT_TRUE(scheduleLoaded(
        [&] { QTest::keyClick(programmes().view(), Qt::Key_G, Qt::ControlModifier); }));
    EXPECT_EQ(window->guide().scheduleWindow(), schedule);
    EXPECT_EQ(schedule->windowTitle(), "节目单 - 新闻直播间");
    EXPECT_EQ(rows->topLevelItemCount(), 0);
    EXPECT_EQ(schedule->notice()->text(), "暂无这个频道的节目单");

    // Rows of another category are no channels: no entry.
    window->catalogue().fillProgrammes(Section::StreamTv, {{"某节目", "http://127.0.0.1/x"}});
    menu = window->library().favourites().menuFor(1, 0);
    for (QAction* a : menu->actions()) EXPECT_NE(a->text(), "节目单");
    delete menu;
    EXPECT_FALSE(window->guide().openSchedule(0));
}

// Ctrl+F in 节目单 opens "搜索节目": the words typed find programmes of the
// guide, listed with their channel's name, day and time, those on air and
// to come first.
TEST_F(GuideWindowTest, CtrlFInTheScheduleSearchesProgrammes) {
    writeGuide(newsDay());
    open();
    showNews();
    ASSERT_TRUE(scheduleLoaded([&] { EXPECT_TRUE(window->guide().openSchedule(0)); }));
    ScheduleWindow* schedule = window->guide().scheduleWindow();
    ASSERT_NE(schedule, nullptr);
    EXPECT_EQ(window->guide().searchWindow(), nullptr);
    QApplication::setActiveWindow(schedule);
    QTest::keyClick(schedule->rows(), Qt::Key_F, Qt::ControlModifier);
    ProgrammeSearchWindow* search = window->guide().searchWindow();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(search->windowTitle(), "搜索节目");
    const auto find = [&](const QString& typed) {
        QSignalSpy searched(search, &ProgrammeSearchWindow::searched);
        search->field()->setText(typed);
        QTest::keyClick(search->field(), Qt::Key_Return);
        return waitUntil([&] { return searched.count() > 0; }, 10000);
    };
    ASSERT_TRUE(find("午间"));
    QTreeWidget* results = search->results();
    EXPECT_EQ(column(results, ProgrammeSearchWindow::ChannelColumn), QStringList{"演示新闻台"});
    EXPECT_EQ(column(results, ProgrammeSearchWindow::DayColumn), QStringList{"今天"});
    EXPECT_EQ(column(results, ProgrammeSearchWindow::TimeColumn), QStringList{"11:30–12:30"});
    EXPECT_EQ(column(results, ProgrammeSearchWindow::TitleColumn), QStringList{"午间新闻"});
    // The one to come before the past one.
    ASSERT_TRUE(find("早间"));
    EXPECT_EQ(column(results, ProgrammeSearchWindow::TitleColumn),
              (QStringList{"后天早间", "早间回顾"}));
    EXPECT_EQ(column(results, ProgrammeSearchWindow::DayColumn), (QStringList{"01-03", "今天"}));
    ASSERT_TRUE(find("体育"));
    EXPECT_EQ(results->topLevelItemCount(), 0);
    EXPECT_EQ(search->notice()->text(), "没有找到节目");
}

TEST_F(GuideWindowTest, ReminderKeptAcrossARestartToldAtItsStartAndItsBalloonSwitches) {
    writeGuide(newsDay());
    open();
    showNews();
    ASSERT_TRUE(scheduleLoaded([&] { window->guide().openSchedule(0); }));
    ScheduleWindow* schedule = window->guide().scheduleWindow();
    QTreeWidget* rows = schedule->rows();
    rows->setCurrentItem(rows->topLevelItem(2));  // 天气预报 at 12:30
    schedule->remindButton()->click();
    EXPECT_EQ(rows->topLevelItem(2)->text(ScheduleWindow::ReminderColumn), "⏰");
    EXPECT_EQ(schedule->remindButton()->text(), "取消提醒");
    // The same entry takes it back, and sets it again.
    schedule->remindButton()->click();
    EXPECT_TRUE(window->guide().reminders().all().empty());
    schedule->remindButton()->click();
    rows->setCurrentItem(rows->topLevelItem(3));  // 明晚剧场, tomorrow
    schedule->remindButton()->click();
    ASSERT_EQ(window->guide().reminders().all().size(), 2u);

    // A new window on the same data folder has them and waits for the first.
    close();
    open();
    Reminders& reminders = window->guide().reminders();
    ASSERT_EQ(reminders.all().size(), 2u);
    EXPECT_TRUE(reminders.timer().isActive());
    EXPECT_TRUE(ts.tray->balloons.isEmpty());

    ts.clock->time = QDateTime(QDate(2026, 1, 1), QTime(12, 30));
    reminders.timer().start(0);
    ASSERT_TRUE(waitUntil([&] { return !ts.tray->balloons.isEmpty(); }));
    EXPECT_EQ(ts.tray->balloons,
              QStringList{"QUORVI节目提醒|“天气预报”开始了（演示新闻台），点击这里切换到这个频道"});
    ASSERT_EQ(reminders.all().size(), 1u);  // told once; tomorrow's still waits
    EXPECT_TRUE(reminders.timer().isActive());

    emit ts.tray->balloonClicked();
    EXPECT_EQ(window->windowTitle(), "QUORVI网络电影电视 V1.7  正在播放：演示新闻台");
    EXPECT_TRUE(window->ui().选择框3->isChecked());
    ASSERT_TRUE(
        waitUntil([&] { return site_->accessLog().contains("GET /live/news.ts 200"); }, 10000))
        << site_->accessLog().join('\n').toStdString();
}

// A past programme of a channel with an archive shows "回看" and plays from
// the archive, which is asked for exactly its times; the caption says what
// is watched.
TEST_F(GuideWindowTest, APastProgrammePlaysFromTheArchiveAskedForItsOwnTimes) {
    std::vector<Programme> guide = newsDay();
    guide.push_back({"name:无存档台", local(1, 9, 0), local(1, 10, 0), "旧节目", {}});
    writeGuide(guide);
    open();
    showArchiveList();
    ASSERT_TRUE(scheduleLoaded([&] { window->guide().openSchedule(0); }));
    ScheduleWindow* schedule = window->guide().scheduleWindow();
    QTreeWidget* rows = schedule->rows();
    ASSERT_EQ(column(rows, ScheduleWindow::TitleColumn),
              (QStringList{"早间回顾", "午间新闻", "天气预报", "明晚剧场"}));
    EXPECT_EQ(column(rows, ScheduleWindow::ReminderColumn), (QStringList{"回看", "", "", ""}));
    EXPECT_EQ(rows->currentItem(), rows->topLevelItem(1));

    emit rows->itemActivated(rows->topLevelItem(0), ScheduleWindow::TitleColumn);
    EXPECT_EQ(window->windowTitle(), "QUORVI网络电影电视 V1.7  正在回看：回看新闻台 · 早间回顾");
    EXPECT_TRUE(window->ui().选择框3->isChecked());
    EXPECT_TRUE(waitUntil(
        [&] {
            return site_->accessLog().contains(
                "GET /iptv/archive/news.ts?playseek=20260101100000-20260101110000 200");
        },
        10000))
        << site_->accessLog().join('\n').toStdString();

    // An archive that refuses the programme says so.
    ASSERT_TRUE(scheduleLoaded([&] { window->guide().openSchedule(1); }));
    ASSERT_EQ(column(rows, ScheduleWindow::TitleColumn), QStringList{"旧节目"});
    emit rows->itemActivated(rows->topLevelItem(0), ScheduleWindow::TitleColumn);
    EXPECT_TRUE(waitUntil([&] { return schedule->notice()->text() == "回看不可用"; }, 10000))
        << site_->accessLog().join('\n').toStdString();
    EXPECT_TRUE(site_->accessLog().contains(
        "GET /iptv/archive/none.ts?playseek=20260101090000-20260101100000 404"));
}

// An archived programme played to its end is followed by the channel's next
// one, from the archive while that is over too (the demo archive sends as
// much as the times asked for, then ends).
TEST_F(GuideWindowTest, AnArchivedProgrammeAtItsEndIsFollowedByTheNext) {
    const qint64 ten = local(1, 10, 0);
    writeGuide({{"id:news.demo", ten, ten + 3, "整点快讯", {}},
                {"id:news.demo", ten + 3, local(1, 11, 0), "早间回顾", {}}});
    open();
    showArchiveList();
    const Channel channel = window->channelListRows().shownChannels().front();
    ASSERT_EQ(channel.name, "回看新闻台");
    window->guide().playArchive(channel, {"id:news.demo", ten, ten + 3, "整点快讯", {}});
    EXPECT_EQ(window->windowTitle(), "QUORVI网络电影电视 V1.7  正在回看：回看新闻台 · 整点快讯");
    ASSERT_TRUE(logged("GET /iptv/archive/news.ts?playseek=20260101100000-20260101100003 200"))
        << site_->accessLog().join('\n').toStdString();
    EXPECT_TRUE(
        logged("GET /iptv/archive/news.ts?playseek=20260101100003-20260101110000 200", 30000))
        << site_->accessLog().join('\n').toStdString();
    EXPECT_EQ(window->windowTitle(), "QUORVI网络电影电视 V1.7  正在回看：回看新闻台 · 早间回顾");
}

// "预约录制" in the menu of a programme still to come keeps a recording of
// its channel from its start to its end (once); one under way has no menu.
TEST_F(GuideWindowTest, AProgrammeToComeIsSetForRecordingFromItsMenu) {
    writeGuide(newsDay());
    open();
    showNews();
    ASSERT_TRUE(scheduleLoaded([&] { window->guide().openSchedule(0); }));
    ScheduleWindow* schedule = window->guide().scheduleWindow();
    EXPECT_EQ(schedule->menuFor(0), nullptr);  // 早间回顾, over
    EXPECT_EQ(schedule->menuFor(1), nullptr);  // 午间新闻, under way
    RecordingScheduler& scheduler = window->recording().scheduler();
    for (int time = 0; time < 2; ++time) {
        std::unique_ptr<QMenu> menu(schedule->menuFor(2));  // 天气预报 at 12:30
        ASSERT_TRUE(menu);
        QStringList texts;
        for (QAction* a : menu->actions()) texts << a->text();
        ASSERT_EQ(texts, (QStringList{"提醒我", "预约录制"}));
        menu->actions().last()->trigger();
    }
    const std::vector<RecordingPlan> plans = scheduler.plans();
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].name, "演示新闻台 天气预报");
    EXPECT_EQ(plans[0].link, site_->url("/live/news.ts"));
    EXPECT_EQ(plans[0].start.toSecsSinceEpoch(), local(1, 12, 30));
    EXPECT_EQ(plans[0].seconds, 30 * 60);
    // Waiting for its start by the program's clock, nothing recorded yet.
    EXPECT_TRUE(scheduler.nextStart().isActive());
    EXPECT_TRUE(scheduler.running().empty());
    EXPECT_TRUE(window->guide().reminders().all().empty());
}

TEST_F(GuideWindowTest, WithoutATrayTheReminderAsksAndOneMissedWhileClosedIsDropped) {
    writeGuide(newsDay());
    ts.services.tray = nullptr;
    open();
    Reminder weather{"id:news.demo",
                     local(1, 12, 30),
                     "天气预报",
                     "演示新闻台",
                     site_->url("/live/news.ts"),
                     {}};
    Reminder drama{
        "id:news.demo", local(2, 20, 0), "明晚剧场", "演示新闻台", site_->url("/live/news.ts"), {}};
    ASSERT_TRUE(window->guide().reminders().toggle(weather));
    ASSERT_TRUE(window->guide().reminders().toggle(drama));

    // Closed through 12:30: that reminder is gone at the next start.
    close();
    ts.clock->time = QDateTime(QDate(2026, 1, 1), QTime(13, 0));
    open();
    ASSERT_EQ(window->guide().reminders().all(), std::vector<Reminder>{drama});

    ts.clock->time = QDateTime(QDate(2026, 1, 2), QTime(20, 0));
    ts.dialogs->answerMessage(MsgResult::Yes);
    window->guide().reminders().timer().start(0);
    ASSERT_TRUE(waitUntil([&] { return !ts.dialogs->messages().isEmpty(); }));
    EXPECT_EQ(ts.dialogs->messages()[0].text,
              "“明晚剧场”开始了（演示新闻台）\r\n现在切换到这个频道吗？");
    EXPECT_EQ(ts.dialogs->messages()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(window->windowTitle(), "QUORVI网络电影电视 V1.7  正在播放：演示新闻台");
    EXPECT_TRUE(window->guide().reminders().all().empty());
    EXPECT_FALSE(window->guide().reminders().timer().isActive());
}

}  // namespace
}  // namespace quorvi::test
