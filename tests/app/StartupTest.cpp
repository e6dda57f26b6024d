#include <gtest/gtest.h>

#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/FirstShow.h"
#include "app/MainWindow.h"
#include "app/StartupSequence.h"
#include "app/WindowShell.h"
#include "controls/Clsid.h"
#include "controls/ComponentRegistry.h"
#include "platform/ui/SizeLimiter.h"
#include "support/TestServices.h"

using namespace quorvi;

namespace {

class RecordingSteps : public StartupSteps {
  public:
    QStringList order;
    void addTrayIcon() override { order << "tray"; }
    void attachSkin() override { order << "skin"; }
    void checkP2pPlayer() override { order << "p2p-check"; }
    void installSizeLimiter() override { order << "limiter"; }
    void createFlvControl() override { order << "flv"; }
    void createP2pHost() override { order << "p2p-host"; }
    void setNormalMode() override { order << "normal-mode"; }
    void readScreenWidth() override { order << "screen-width"; }
    void prepareMediaPlayer() override { order << "media-player"; }
    void checkVersion() override { order << "version"; }
};

TEST(StartupTest, StepsRunInTheirOrder) {
    RecordingSteps steps;
    runStartupSequence(steps);
    EXPECT_EQ(steps.order, (QStringList{"tray", "skin", "p2p-check", "limiter", "flv", "p2p-host",
                                        "normal-mode", "screen-width", "media-player", "version"}));
}

TEST(StartupTest, StepsBeforeTheFirstShowAreTheOnesThatCannotWait) {
    RecordingSteps before;
    runStartupBeforeShow(before);
    EXPECT_EQ(before.order, (QStringList{"tray", "skin", "p2p-check", "limiter"}));
    RecordingSteps after;
    runStartupAfterShow(after);
    EXPECT_EQ(after.order, (QStringList{"flv", "p2p-host", "normal-mode", "screen-width",
                                        "media-player", "version"}));
}

// Painting counts the window's pictures.
class PaintCounter : public QWidget {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(StartupTest, WorkAfterTheFirstShowRunsOnceTheFirstPictureIsPainted) {
    PaintCounter w;
    int runs = 0;
    int paintsThen = -1;
    afterFirstPaint(&w, [&] {
        ++runs;
        paintsThen = w.paints;
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);  // not shown, not painted: nothing yet
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return runs == 1; }, 10000));
    EXPECT_GE(paintsThen, 1);
    w.update();
    test::waitUntil([&] { return w.paints > paintsThen; }, 2000);
    EXPECT_EQ(runs, 1);
}

// The window comes up before any web view, player or download exists; they
// are made right after its first picture, in the start-up's order.
TEST(StartupTest, NoWebViewPlayerOrDownloadBeforeTheFirstShow) {
    test::TestServices ts;
    auto components = std::make_shared<ComponentRegistry>();
    QStringList made;
    for (const QString& clsid : {kShockwaveFlashClsid, kMediaPlayerClsid})
        components->registerComponent(clsid, [&made, clsid](QWidget* host) {
            made << clsid;
            return ComponentInstance{new QWidget(host), nullptr};
        });
    ts.services.components = components;
    GlobalState state(components);
    MainWindow w(ts.services, state);
    w.startUpBeforeShow();
    EXPECT_TRUE(ts.tray->added);
    ASSERT_NE(SizeLimiter::of(&w), nullptr);
    EXPECT_TRUE(w.findChildren<QWebEnginePage*>().isEmpty());
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(state.normalMode, 0);

    bool after = false;
    afterFirstPaint(&w, [&] {
        w.startUpAfterShow();
        after = true;
    });
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return after; }, 10000));
    EXPECT_EQ(made, (QStringList{kShockwaveFlashClsid, kMediaPlayerClsid}));
    EXPECT_EQ(state.normalMode, 1);
    // The statistics page is the one page made; the catalogue's waits for its first load.
    EXPECT_EQ(w.findChildren<QWebEnginePage*>().size(), 1);
    EXPECT_EQ(w.ui().超文本浏览框1->page()->requestedUrl(),
              QUrl(ts.services.settings.siteBase + "/tongji.html"));
}

TEST(StartupTest, MainWindowStartUpSetsTrayStateAndLimiterOnce) {
    test::TestServices ts;
    GlobalState state;
    MainWindow w(ts.services, state);
    EXPECT_EQ(state.normalMode, 0);
    w.show();
    w.startUp();
    EXPECT_TRUE(ts.tray->added);
    EXPECT_EQ(ts.tray->toolTip(), QStringLiteral("QUORVI网络电影电视"));
    EXPECT_FALSE(ts.tray->icon.isNull());
    EXPECT_EQ(state.normalMode, 1);
    EXPECT_EQ(state.startupScreenWidth, ts.services.screen->size().width());
    // The built-in version is set by the version check, once its first four downloads are in.
    EXPECT_TRUE(test::waitUntil([&] { return state.version == QStringLiteral("1.7"); }, 25000));
    ASSERT_NE(SizeLimiter::of(&w), nullptr);
    EXPECT_EQ(SizeLimiter::of(&w)->minWidth(), 490);
    EXPECT_EQ(SizeLimiter::of(&w)->minHeight(), 300);

    ts.tray->setToolTip(QStringLiteral("changed"));
    w.startUp();  // a second call does nothing
    EXPECT_EQ(ts.tray->toolTip(), QStringLiteral("changed"));
}

// Every item of both menus does something in the program: each command has
// its handler once MainWindow is built.
TEST(StartupTest, MainWindowWiresEveryMenuCommand) {
    test::TestServices ts;
    GlobalState state;
    MainWindow w(ts.services, state);
    for (int c = static_cast<int>(MenuCommand::Play);
         c <= static_cast<int>(MenuCommand::AddChannelList); ++c)
        EXPECT_TRUE(w.shell().commands().wired(static_cast<MenuCommand>(c))) << "command " << c;
}

}  // namespace

namespace {

// The players' hosts are made by the start-up, after the design: whatever is
// moved into the video area, the pointer there still reaches the cover
// (context menu, full screen by double-click, dragging).
TEST(StartupTest, CoverOverTheVideoAreaStaysAboveThePlayersAfterStartUp) {
    test::TestServices ts;
    GlobalState state;
    MainWindow w(ts.services, state);
    w.show();
    w.startUp();
    QWidget* cover = w.ui().遮掩标签;
    const QRect area = cover->geometry();
    ASSERT_FALSE(area.isEmpty());
    int placed = 0;
    for (QObject* child : w.children()) {
        auto* unit = qobject_cast<QWidget*>(child);
        if (!unit || unit->isWindow() || unit == cover || !unit->isVisibleTo(&w)) continue;
        unit->setGeometry(area);
        ++placed;
        EXPECT_EQ(w.childAt(area.center()), cover)
            << "above the cover: " << qPrintable(unit->objectName()) << " "
            << unit->metaObject()->className();
    }
    EXPECT_GE(placed, 5);
}

}  // namespace
