// Recording in the real MainWindow with its engines against the demo site:
// "录制节目" on a live channel, the strip's own "● 录制" label, a new
// programme ending the recording, and the start-up finishing files a crash
// left behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include "app/GlobalState.h"
#include "app/MainMenus.h"
#include "app/MainWindow.h"
#include "app/RecordingFeatures.h"
#include "app/WindowShell.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "recording/StreamRecorder.h"
#include "support/DemoSite.h"
#include "support/InstalledComponents.h"
#include "support/QuietPlayer.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

class RecordingWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        testPlayerOptions();
        if (!DemoSite::generatedRoot().isEmpty()) site_ = new DemoSite();
    }
    static void TearDownTestSuite() {
        delete site_;
        site_ = nullptr;
    }
    void SetUp() override {
        if (!site_ || !site_->isRunning())
            FAIL() << "the demo site is unavailable (Debian package ffmpeg): "
                   << DemoSite::generationError().toStdString();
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
    }
    void TearDown() override {
        window.reset();
        state.reset();
        qputenv("XDG_CONFIG_HOME", configBefore_);
    }
    void open() {
        ts.services.settings.siteBase = site_->baseUrl();
        ts.services.components = installedComponents();
        state = std::make_unique<GlobalState>(ts.services.components);
        window = std::make_unique<MainWindow>(ts.services, *state);
        window->show();
        window->startUp();
    }
    void fill(QTreeView* list, const QString& name, const QString& link) {
        auto* model = new QStandardItemModel(list);
        model->appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(name),
                          new QStandardItem(link)});
        list->setModel(model);
        list->setCurrentIndex(model->index(0, 0));
    }
    QAction* recordItem() {
        for (QAction* a : window->shell().menus().contextMenu()->actions())
            if (a->text() == QStringLiteral("录制节目")) return a;
        return nullptr;
    }
    QStringList files(const QString& pattern) const {
        return QDir(folder_).entryList({pattern}, QDir::Files, QDir::Name);
    }

    static inline DemoSite* site_ = nullptr;
    QTemporaryDir home_;
    QByteArray configBefore_;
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

    fill(ui.节目列表框流媒体, QStringLiteral("直播/新闻"),
         site_->url(QStringLiteral("/live/news.ts")));
    window->playback().activation().activate(ProgrammeActivation::StreamTv);
    ASSERT_TRUE(waitUntil(
        [&] {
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
    ASSERT_TRUE(waitUntil([&] { return label->text() == QStringLiteral("● 录制 00:02"); }, 5000));
    EXPECT_FALSE(ui.状态标签->text().contains(QStringLiteral("录制")));
    EXPECT_EQ(files(QStringLiteral("*.part.mkv")).size(), 1);
    EXPECT_TRUE(
        files(QStringLiteral("*.part.mkv")).front().startsWith(QStringLiteral("直播_新闻 ")));

    // Another programme: the recording ends first, its file finished.
    fill(ui.节目列表框, QStringLiteral("高清"), site_->url(QStringLiteral("/media/hd/news.flv")));
    window->playback().activation().activate(ProgrammeActivation::HdTv);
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
    EXPECT_FALSE(notice->isVisible());
}

}  // namespace
}  // namespace quorvi::test
