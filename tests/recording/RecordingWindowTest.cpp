// Recording in the real MainWindow with its engines against the demo site:
// "录制节目" on a live channel, the strip's own "● 录制" label, a new
// programme ending the recording, the start-up finishing files a crash left
// behind, recordings set for later from a channel's row and listed in
// "录制计划", and the shutdown after the last of them.

#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include "app/GlobalState.h"
#include "app/MainMenus.h"
#include "app/MainWindow.h"
#include "app/WindowShell.h"
#include "features/library/LibraryFeatures.h"
#include "features/recording/RecordingFeatures.h"
#include "library/Favourites.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "recording/RecordingScheduler.h"
#include "recording/StreamRecorder.h"
#include "support/DemoSite.h"
#include "support/DemoSiteSuite.h"
#include "support/InstalledComponents.h"
#include "support/QuietPlayer.h"
#include "support/TestServices.h"
#include "tools/ShutdownController.h"

namespace quorvi::test {
namespace {

class RecordingWindowTest : public test::DemoSiteSuite {
  protected:
    // The player options are set up before the shared demo site is started for the whole suite.
    static void SetUpTestSuite() {
        testPlayerOptions();
        DemoSiteSuite::SetUpTestSuite();
    }
    void SetUp() override {
        test::DemoSiteSuite::SetUp();
        if (HasFatalFailure()) return;
        // The user's videos folder, as the desktop names it.
        configBefore_ = qgetenv("XDG_CONFIG_HOME");
        const QDir home(home_.path());
        home.mkpath(QStringLiteral("config"));
        QFile dirs(home.filePath(QStringLiteral("config/user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_VIDEOS_DIR=\"" + home.filePath(QStringLiteral("视频")).toUtf8() + "\"\n");
        dirs.close();
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
        folder_ = home.filePath(QStringLiteral("视频/QUORVI"));
        // The plans' file of this test alone.
        dataBefore_ = qgetenv("XDG_DATA_HOME");
        // The plans' database then lands in the temporary home, fresh for each test and shared by
        // an open() after window.reset(), which is how the tests imitate a restart.
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    }
    void TearDown() override {
        // The window is built with a reference to the state, so it goes first. The environment
        // variables are restored only after both are gone.
        window.reset();
        state.reset();
        qputenv("XDG_CONFIG_HOME", configBefore_);
        qputenv("XDG_DATA_HOME", dataBefore_);
    }
    // Builds the services, state and window, then runs the start-up work; that work finishes
    // leftover part files, as the crash test shows. It can be called again after window.reset() to
    // stand for a new start.
    void open() {
        ts.services.settings.siteBase = site_->baseUrl();
        ts.services.components = installedComponents();
        state = std::make_unique<GlobalState>(ts.services.components);
        window = std::make_unique<MainWindow>(ts.services, *state);
        window->show();
        window->startUp();
    }
    void fill(QTreeView* list, const QString& name, const QString& link) {
        // One row with three columns ("1", the name, the link). The model is parented to the list,
        // so it is freed with it, and row 0 is made current so activation picks it.
        auto* model = new QStandardItemModel(list);
        model->appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(name),
                          new QStandardItem(link)});
        list->setModel(model);
        list->setCurrentIndex(model->index(0, 0));
    }
    // Found by its visible text; returns null when no such entry exists.
    QAction* recordItem() {
        for (QAction* a : window->shell().menus().contextMenu()->actions())
            if (a->text() == QStringLiteral("录制节目")) return a;
        return nullptr;
    }
    QStringList files(const QString& pattern) const {
        // Files only, sorted by name, so the checks below that compare whole lists or take the
        // first entry get a stable order.
        return QDir(folder_).entryList({pattern}, QDir::Files, QDir::Name);
    }

    QTemporaryDir home_;
    QByteArray configBefore_;
    QByteArray dataBefore_;
    QString folder_;
    TestServices ts;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<MainWindow> window;
};

TEST_F(RecordingWindowTest, RecordsTheLiveChannelUntilAnotherProgrammeStarts) {
    open();
    const MainUi& ui = window->ui();
    QAction* item = recordItem();
    ASSERT_TRUE(item);
    // The designed entries come first; recording is among the added ones.
    const QList<QAction*> actions = window->shell().menus().contextMenu()->actions();
    // More than 18 entries come before it, so it sits after the designed entries.
    EXPECT_GT(actions.indexOf(item), 18);
    bool ctrlR = false;
    for (QShortcut* s : ui.window->findChildren<QShortcut*>())
        ctrlR = ctrlR || s->key() == QKeySequence(Qt::CTRL | Qt::Key_R);
    EXPECT_TRUE(ctrlR);

    auto* label = ui.控制_分组框->findChild<QLabel*>(QStringLiteral("录制标签"));
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->isVisible());
    // Nothing plays: nothing is recorded, and the user is told.
    item->trigger();
    EXPECT_FALSE(window->recording().recorder().isRecording());
    auto* notice = ui.控制_分组框->findChild<QLabel*>(QStringLiteral("提示标签"));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), QStringLiteral("没有正在播放的节目，无法录制。"));

    // The slash in "直播/新闻" is replaced in the file name, which is why the part file starts with
    // "直播_新闻 ".
    fill(ui.节目列表框流媒体, QStringLiteral("直播/新闻"),
         site_->url(QStringLiteral("/live/news.ts")));
    window->playback().activation().activate(ProgrammeActivation::StreamTv);
    ASSERT_TRUE(waitUntil(
        [&] {
            // invokeMethod returns false when the surface has no mediumLoaded method, so the wait
            // goes on until a surface exists that reports its medium loaded.
            QObject* s = recordableSurface(ui.播放器1);
            bool loaded = false;
            return s &&
                   QMetaObject::invokeMethod(s, "mediumLoaded", Qt::DirectConnection,
                                             Q_RETURN_ARG(bool, loaded)) &&
                   loaded;
        },
        15000));
    item->trigger();
    StreamRecorder& recorder = window->recording().recorder();
    ASSERT_TRUE(recorder.isRecording()) << recorder.error().toStdString();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("● 录制 00:00"));
    // The label starts at 00:00 and must reach 00:02 within five seconds, showing its ticker
    // counts the running time.
    ASSERT_TRUE(waitUntil([&] { return label->text() == QStringLiteral("● 录制 00:02"); }, 5000));
    // The recording time is shown only in its own label, not in the status label.
    EXPECT_FALSE(ui.状态标签->text().contains(QStringLiteral("录制")));
    EXPECT_EQ(files(QStringLiteral("*.part.mkv")).size(), 1);
    EXPECT_TRUE(
        files(QStringLiteral("*.part.mkv")).front().startsWith(QStringLiteral("直播_新闻 ")));

    // Another programme: the recording ends first, its file finished.
    fill(ui.节目列表框, QStringLiteral("高清"), site_->url(QStringLiteral("/media/hd/news.flv")));
    window->playback().activation().activate(ProgrammeActivation::HdTv);
    // These are checked right after activation, so the recording has already stopped before the
    // new programme starts. Only finishing the file is waited for.
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(recorder.ticker().isActive());
    ASSERT_TRUE(waitUntil([&] { return files(QStringLiteral("*.part.mkv")).isEmpty(); }, 5000));
    const QStringList done = files(QStringLiteral("*.mkv"));
    ASSERT_EQ(done.size(), 1);
    EXPECT_TRUE(done.front().startsWith(QStringLiteral("直播_新闻 ")));
}

TEST_F(RecordingWindowTest, StartUpFinishesWhatACrashLeftAndSaysSoOnce) {
    ASSERT_TRUE(QDir().mkpath(folder_));
    QFile part(QDir(folder_).filePath(QStringLiteral("新闻 2026-12-12 20.00.part.mkv")));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write("recorded");
    part.close();
    open();
    // Start-up renamed the leftover to its finished name and left no part file.
    EXPECT_TRUE(files(QStringLiteral("*.part.mkv")).isEmpty());
    EXPECT_EQ(files(QStringLiteral("*.mkv")),
              QStringList{QStringLiteral("新闻 2026-12-12 20.00.mkv")});
    auto* notice = window->ui().控制_分组框->findChild<QLabel*>(QStringLiteral("提示标签"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("已整理1个上次未完成的录制文件"));
    // Nothing more to tell at the next start.
    window.reset();
    open();
    notice = window->ui().控制_分组框->findChild<QLabel*>(QStringLiteral("提示标签"));
    // With nothing left to finish at this start, the notice stays hidden.
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(RecordingWindowTest, AChannelRowSetsARecordingThatIsListedAndCancelled) {
    open();
    const MainUi& ui = window->ui();
    fill(ui.节目列表框流媒体, QStringLiteral("体育直播"),
         site_->url(QStringLiteral("/live/sport.ts")));
    // Both menus end with "录制计划".
    for (QMenu* menu : {window->shell().menus().contextMenu(), window->shell().menus().trayMenu()})
        EXPECT_EQ(menu->actions().last()->text(), QStringLiteral("录制计划"));

    // The caller owns the returned menu and deletes it after use.
    QMenu* rowMenu = window->library().favourites().menuFor(1, 0);
    QAction* later = nullptr;
    for (QAction* a : rowMenu->actions())
        if (a->text() == QStringLiteral("预约录制")) later = a;
    ASSERT_TRUE(later);
    const QDateTime start = ts.clock->now().addDays(1);
    // The handler is registered before the trigger; it fills the dialog with tomorrow's start and
    // 45 minutes, giving 2700 seconds, and accepts.
    ts.dialogs->answerWindow([&](QDialog& d) {
        auto* edit = d.findChild<QDateTimeEdit*>(QStringLiteral("开始时间"));
        auto* minutes = d.findChild<QSpinBox*>(QStringLiteral("录制时长"));
        ASSERT_TRUE(edit && minutes);
        edit->setDateTime(start);
        minutes->setValue(45);
        d.accept();
    });
    later->trigger();
    delete rowMenu;
    EXPECT_EQ(ts.dialogs->windowsRun().last(), QStringLiteral("预约录制"));
    std::vector<RecordingPlan> plans = window->recording().scheduler().plans();
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].name, QStringLiteral("体育直播"));
    EXPECT_EQ(plans[0].seconds, 45 * 60);
    // Compared by whole minutes since the epoch, so only the minute chosen in the editor has to
    // match.
    EXPECT_EQ(plans[0].start.toSecsSinceEpoch() / 60, start.toSecsSinceEpoch() / 60);
    EXPECT_TRUE(window->recording().scheduler().nextStart().isActive());
    // A dialog closed with "取消" keeps nothing.
    rowMenu = window->library().favourites().menuFor(1, 0);
    // Rejecting the dialog leaves the single plan as it was.
    ts.dialogs->answerWindow([](QDialog& d) { d.reject(); });
    for (QAction* a : rowMenu->actions())
        if (a->text() == QStringLiteral("预约录制")) a->trigger();
    delete rowMenu;
    EXPECT_EQ(window->recording().scheduler().plans().size(), 1u);
    // Films have no "预约录制".
    fill(ui.节目列表框电影, QStringLiteral("电影"),
         site_->url(QStringLiteral("/media/film/storm.mp4")));
    // A row of the film list offers no scheduled recording.
    QMenu* filmMenu = window->library().favourites().menuFor(2, 0);
    for (QAction* a : filmMenu->actions()) EXPECT_NE(a->text(), QStringLiteral("预约录制"));
    delete filmMenu;

    // Kept across a restart, listed in "录制计划" and cancelled there.
    window.reset();
    // The plan is read back from the database under the temporary XDG_DATA_HOME.
    open();
    ASSERT_EQ(window->recording().scheduler().plans().size(), 1u);
    ts.dialogs->answerWindow([](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QStringLiteral("计划列表"));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->count(), 1);
        EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("体育直播 (45分钟)")));
        // Clicking 取消预约 empties the list while the dialog is still open.
        d.findChild<QPushButton*>(QStringLiteral("取消预约"))->click();
        EXPECT_EQ(list->count(), 0);
        d.accept();
    });
    // The tray menu's last action is 录制计划, as checked above.
    window->shell().menus().trayMenu()->actions().last()->trigger();
    EXPECT_EQ(ts.dialogs->windowsRun().last(), QStringLiteral("录制计划"));
    EXPECT_TRUE(window->recording().scheduler().plans().empty());
    // With no plans left, no start timer stays armed.
    EXPECT_FALSE(window->recording().scheduler().nextStart().isActive());
}

// "录制结束后关机" ticked in the timed-shutdown window, which is then closed:
// the last recording ends by itself, its file is finished, and a countdown
// of 60 seconds powers the machine off.
TEST_F(RecordingWindowTest, TheLastRecordingEndsThenTheMachineShutsDown) {
    open();
    ShutdownController& shutdown = window->shutdown();
    shutdown.open();
    shutdown.window()->ui().录制结束后关机->click();
    shutdown.window()->close();
    // Runs pending deferred deletions, so whatever the close scheduled for deletion is gone before
    // the recording ends; the later check shows a window shown again with the countdown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A plan under way whose end (with its 2 minutes more) is 3 seconds off.
    RecordingScheduler& scheduler = window->recording().scheduler();
    bool allEnded = false;
    QObject::connect(&scheduler, &RecordingScheduler::allEnded, [&] { allEnded = true; });
    RecordingPlan plan;
    plan.name = QStringLiteral("新闻");
    plan.link = site_->url(QStringLiteral("/live/news.ts"));
    // The end is start plus seconds plus overrun. With the two-minute overrun of 120 s, the start
    // is now minus 121, and −121 + 4 + 120 puts the end 3 s from now.
    plan.start = ts.clock->now().addSecs(-RecordingPlan::kOverrunSeconds - 1);
    plan.seconds = 4;
    ASSERT_TRUE(scheduler.add(plan));
    // The plan is already under way, so adding it starts its recording at once.
    EXPECT_EQ(scheduler.running().size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return allEnded; }, 20000));
    EXPECT_TRUE(scheduler.plans().empty());
    ASSERT_TRUE(waitUntil([&] { return files(QStringLiteral("*.part.mkv")).isEmpty(); }, 5000));
    EXPECT_EQ(files(QStringLiteral("新闻 *.mkv")).size(), 1);

    ShutdownCountdown& countdown = shutdown.afterRecordingCountdown();
    ASSERT_TRUE(countdown.isRunning());
    ASSERT_TRUE(shutdown.window() && shutdown.window()->isVisible());
    EXPECT_EQ(countdown.remaining(), ShutdownController::kSecondsAfterRecording);
    while (countdown.remaining() > 0) countdown.tick();
    EXPECT_EQ(ts.power->requests, 1);
}

}  // namespace
}  // namespace quorvi::test
