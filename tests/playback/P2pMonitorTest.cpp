// The P2P monitor's texts and seek bar, its self-stop, and the start-up check
// for the installed player with its reminder window.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include "PlaybackFixture.h"
#include "playback/P2pInstallCheck.h"
#include "playback/P2pMonitor.h"
#include "playback/QvodReminderWindow.h"
#include "playback/StatusTexts.h"
#include "playback/Transport.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

// The format is hours without padding, then two-digit minutes and seconds. For example, 3725 =
// 1·3600 + 2·60 + 5 gives "1:02:05", and 36000 gives "10:00:00".
TEST(P2pTimeTextTest, Examples) {
    const std::pair<int, const char*> cases[] = {
        {0, "0:00:00"},    {59, "0:00:59"},   {60, "0:01:00"},   {61, "0:01:01"},
        {3599, "0:59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {36000, "10:00:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(p2pTimeText(seconds), text) << seconds;
}

// Fills four films and selects the fourth, "X", the name every status text below ends in.
class P2pMonitorTest : public PlaybackTest {
  protected:
    P2pMonitorTest() {
        fillList(ui.节目列表框电影, {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"X", "x"}});
        setCurrentRow(ui.节目列表框电影, 3);
    }
    // Sets all four values that the monitor reads from the P2P player on a tick.
    void player(int state, int position, int duration, int percent) {
        answer("p2p PlayState", state);
        answer("p2p Currentpos", position);
        answer("p2p Duration", duration);
        answer("p2p get_DownPercent", percent);
    }
};

TEST_F(P2pMonitorTest, PlayingAndBuffering) {
    ui.快播时钟->start(100);
    player(3, 61, 5400, 35);
    playback->monitor().tick();
    // State 3 gives "已下载:" plus the percentage, then "%QUORVI正在播放：" and the current film name.
    EXPECT_EQ(ui.状态标签->text(), QStringLiteral("已下载:35%QUORVI正在播放：X"));
    // The times come from 61 s and 5400 s: 0:01:01 and 1:30:00.
    EXPECT_EQ(ui.时间标签->text(), QStringLiteral("0:01:01/1:30:00"));
    EXPECT_EQ(ui.快进滑块条->minimum(), 0);
    EXPECT_EQ(ui.快进滑块条->maximum(), 5400);
    // The seek bar spans 0 to the duration and sits at the position.
    EXPECT_EQ(ui.快进滑块条->value(), 61);
    EXPECT_TRUE(ui.快播时钟->isActive());

    player(4, 62, 5400, 12);
    playback->monitor().tick();
    // State 4 uses the 缓冲中 prefix with the same percentage and name.
    EXPECT_EQ(ui.状态标签->text(), QStringLiteral("缓冲中:12%QUORVI正在播放：X"));

    player(1, 63, 5400, 12);  // other states change only the times
    ui.状态标签->setText("kept");
    playback->monitor().tick();
    EXPECT_EQ(ui.状态标签->text(), QStringLiteral("kept"));
    EXPECT_EQ(ui.时间标签->text(), QStringLiteral("0:01:03/1:30:00"));
    EXPECT_TRUE(ui.快播时钟->isActive());
}

// When nothing was shown before, state 0 zeroes the times and the bar, stops the timer, and leaves
// the status untouched.
TEST_F(P2pMonitorTest, StateZeroStopsTheMonitorUntilTheNextFilm) {
    ui.快播时钟->start(100);
    player(0, 0, 0, 0);
    ui.状态标签->setText("kept");
    playback->monitor().tick();
    EXPECT_FALSE(ui.快播时钟->isActive());
    EXPECT_EQ(ui.时间标签->text(), QStringLiteral("0:00:00/0:00:00"));
    EXPECT_EQ(ui.快进滑块条->maximum(), 0);
    EXPECT_EQ(ui.状态标签->text(), QStringLiteral("kept"));
    // Only a new P2P start brings the timer back.
    playback->engineStarts().StartP2pEngine();
    EXPECT_TRUE(ui.快播时钟->isActive());
}

// A film that stops after the monitor showed it (a torrent that could not be
// fetched, a stop) shows as stopped; a label another engine wrote since is kept.
TEST_F(P2pMonitorTest, AFilmThatStopsShowsAsStopped) {
    ui.快播时钟->start(100);
    player(4, 0, 0, 0);
    playback->monitor().tick();
    EXPECT_EQ(ui.状态标签->text(), QStringLiteral("缓冲中:0%QUORVI正在播放：X"));
    player(0, 0, 0, 0);
    playback->monitor().tick();
    // The stop text keeps the film name.
    EXPECT_EQ(ui.状态标签->text(), QStringLiteral("停止播放：X"));
    EXPECT_FALSE(ui.快播时钟->isActive());

    ui.快播时钟->start(100);
    player(3, 5, 120, 40);
    playback->monitor().tick();
    ui.状态标签->setText(QStringLiteral("正在播放：另一个节目"));  // another engine took over
    player(0, 0, 0, 0);
    playback->monitor().tick();
    // The stop text is not written because the label was changed after the monitor's last tick.
    EXPECT_EQ(ui.状态标签->text(), QStringLiteral("正在播放：另一个节目"));
}

// A paused film changes nothing by itself: the monitor rests after showing it
// and ticks again once the transport commands the P2P player.
TEST_F(P2pMonitorTest, APausedFilmRestsTheMonitorUntilTheNextCommand) {
    // 选择框2 makes the transport address the P2P player.
    ui.选择框2->setChecked(true);
    ui.快播时钟->start(100);
    player(2, 61, 5400, 35);
    playback->monitor().tick();
    EXPECT_EQ(ui.时间标签->text(), QStringLiteral("0:01:01/1:30:00"));
    // A paused film shows its times once, and then the timer stops.
    EXPECT_FALSE(ui.快播时钟->isActive());

    // A seek restarts the timer at 100 ms, so one more tick shows the new time and then rests
    // again.
    playback->transport().Seek(200);  // a seek while paused moves the time
    EXPECT_TRUE(ui.快播时钟->isActive());
    EXPECT_EQ(ui.快播时钟->interval(), 100);
    player(2, 200, 5400, 35);
    playback->monitor().tick();
    EXPECT_EQ(ui.时间标签->text(), QStringLiteral("0:03:20/1:30:00"));
    EXPECT_FALSE(ui.快播时钟->isActive());

    // Play restarts the timer, and it keeps running while state 3 lasts.
    playback->transport().Play();
    EXPECT_TRUE(ui.快播时钟->isActive());
    player(3, 201, 5400, 36);
    playback->monitor().tick();
    EXPECT_EQ(ui.状态标签->text(), QStringLiteral("已下载:36%QUORVI正在播放：X"));
    EXPECT_TRUE(ui.快播时钟->isActive());

    player(0, 0, 0, 0);  // stopped: a command changes nothing more
    playback->monitor().tick();
    EXPECT_FALSE(ui.快播时钟->isActive());
    // After state 0, a Stop command does not restart the timer.
    playback->transport().Stop();
    EXPECT_FALSE(ui.快播时钟->isActive());
}

TEST_F(P2pMonitorTest, PlayerNotInstalledOneTickZeroesAndStops) {
    // No component answers the P2P CLSID: the player is not installed.
    QvodControl missing(std::make_shared<ComponentRegistry>());
    // Create fails when no component answers the P2P CLSID.
    EXPECT_FALSE(missing.Create(&window, 0, 0, 0, 0));
    // A separate monitor over the missing control, sharing the fixture's units.
    P2pMonitor monitor(units, missing);
    ui.快播时钟->start(100);
    ui.状态标签->setText("kept");
    // One tick zeroes the bar and the times, keeps the status, and stops the timer.
    monitor.tick();
    EXPECT_EQ(ui.快进滑块条->minimum(), 0);
    EXPECT_EQ(ui.快进滑块条->maximum(), 0);
    EXPECT_EQ(ui.快进滑块条->value(), 0);
    EXPECT_EQ(ui.时间标签->text(), QStringLiteral("0:00:00/0:00:00"));
    EXPECT_EQ(ui.状态标签->text(), QStringLiteral("kept"));
    EXPECT_FALSE(ui.快播时钟->isActive());
}

// A registry that answers only the P2P player path value, with a fixed folder, and empty text for
// every other key.
class FixedRegistry : public Registry {
  public:
    explicit FixedRegistry(QString folder) : folder_(std::move(folder)) {}
    QString readText(const QString& key) const override {
        return key == kP2pPlayerPathValue ? folder_ : QString();
    }

  private:
    QString folder_;
};

TEST(P2pInstallCheckTest, ReminderOnlyWithoutThePlayersFile) {
    QTemporaryDir dir;
    RecordingShell shell;
    DialogsDouble dialogs;
    const QString page = "http://127.0.0.1:1/qvod/download.html";

    // No folder, and a folder without the player's file, both count as not installed.
    FixedRegistry none{QString()};
    FixedRegistry emptyFolder{dir.path()};
    for (const Registry* registry :
         {static_cast<const Registry*>(&none), static_cast<const Registry*>(&emptyFolder)}) {
        // Cleared for each registry, so each check must run the reminder window itself.
        dialogs.clear();
        P2pInstallCheck check(*registry, shell, dialogs, page);
        EXPECT_FALSE(check.playerInstalled());
        // run returns true after showing the reminder.
        EXPECT_TRUE(check.run(nullptr));
        EXPECT_EQ(dialogs.windowsRun(), QStringList{"QvodReminderWindow"});
    }
    EXPECT_TRUE(shell.opened.isEmpty());  // closed by its title bar: no page

    // An empty file with the player's name is enough to count as installed.
    QFile player(dir.path() + '/' + kP2pPlayerFileName);
    ASSERT_TRUE(player.open(QIODevice::WriteOnly));
    player.close();
    P2pInstallCheck installed(emptyFolder, shell, dialogs, page);
    const int before = dialogs.windowsRun().size();
    EXPECT_TRUE(installed.playerInstalled());
    // When installed, run returns false and shows no window.
    EXPECT_FALSE(installed.run(nullptr));
    EXPECT_EQ(dialogs.windowsRun().size(), before);
}

TEST(P2pInstallCheckTest, IKnowOpensTheDownloadPageAndCloses) {
    RecordingShell shell;
    DialogsDouble dialogs;
    FixedRegistry none{QString()};
    bool closed = false;
    QSize size;
    QString caption, text, button;
    // Runs inside the reminder window while it is shown. It records the window, then clicks 按钮1.
    dialogs.answerWindow([&](QDialog& d) {
        auto& w = static_cast<QvodReminderWindow&>(d);
        size = w.size();
        caption = w.windowTitle();
        text = w.标签1->text();
        button = w.按钮1->text();
        // Connected before the click, so the close that the click causes is seen.
        QObject::connect(&w, &QDialog::finished, [&] { closed = true; });
        w.按钮1->click();
    });
    P2pInstallCheck(none, shell, dialogs, "http://127.0.0.1:1/qvod/download.html").run(nullptr);
    EXPECT_EQ(shell.opened, QStringList{"http://127.0.0.1:1/qvod/download.html"});
    EXPECT_TRUE(closed);
    // The reminder is 309×132 less the 10×40 frame.
    EXPECT_EQ(size, QSize(309 - 10, 132 - 40));
    EXPECT_EQ(caption, QStringLiteral("QUORVI提醒："));
    EXPECT_EQ(text, QStringLiteral("软件自动检测到您的电脑中未有安装“快播播放器”。请立即下载安装，"
                                   "否则将会导致您无法正常观看在线电影点播中内容。"));
    EXPECT_EQ(button, QStringLiteral("我知道了！"));
}

}  // namespace
