// The whole main window under a real X server: a stream programme and a film
// activated from their lists show their pictures in the video area, with the
// status and time texts moving. Screenshots are kept for people to look at.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QTreeView>

#include "app/GlobalState.h"
#include "app/MainWindow.h"
#include "controls/ComponentRegistry.h"
#include "playback/EngineStarts.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "support/DemoSite.h"
#include "support/InstalledComponents.h"
#include "support/ScreenPicture.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

// Replaces the list's model with a single row (number "1", name, link) and makes that row current,
// as activation reads it.
void programme(QTreeView* list, const QString& name, const QString& link) {
    auto* model = new QStandardItemModel(list);
    model->appendRow({new QStandardItem("1"), new QStandardItem(name), new QStandardItem(link)});
    list->setModel(model);
    list->setCurrentIndex(model->index(0, 0));
}

TEST(PlaybackPicture, StreamAndFilmPlayInTheVideoArea) {
    // Screen grabs and pictures need the xcb platform.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    DemoSite site;
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    // Set before the window is built, so the engines started below see it.
    qputenv("QUORVI_MPV_AO", "null");
    TestServices ts;
    ts.services.settings.siteBase = site.baseUrl();
    // The registry and components come from the installed controls, so startUp finds the P2P
    // player and runs no reminder window.
    ts.services.registry = std::make_shared<DesktopRegistry>(installedControlsFolder());
    auto components = installedComponents();
    ts.services.components = components;
    GlobalState state(components);
    MainWindow w(ts.services, state);
    w.show();
    w.startUp();
    EXPECT_TRUE(ts.dialogs->windowsRun().isEmpty());  // the P2P player is installed
    const MainUi& ui = w.ui();

    programme(ui.节目列表框流媒体, QStringLiteral("新闻综合"), site.url("/live/news.ts"));
    w.playback().activation().activate(ProgrammeActivation::StreamTv);
    // Waits up to 30 s for the stream's position timer, printing the status text if it never
    // starts.
    ASSERT_TRUE(waitUntil([&] { return ui.流媒体实时时钟->isActive(); }, 30000))
        << ui.状态标签->text().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !ui.时间标签->text().isEmpty(); }, 5000));
    // The media player widget must fill exactly the computed video area.
    const QRect area = w.playback().engineStarts().ComputeVideoArea();
    EXPECT_EQ(ui.播放器1->geometry(), area);
    QImage stream;
    EXPECT_TRUE(waitUntil(
        [&] {
            // The grab is clipped to the window's own rect intersected with the area. The last
            // grab stays in stream for inspection.
            return showsPicture(stream =
                                    onScreen(&w, QRect(QPoint(0, 0), w.size()).intersected(area)));
        },
        15000));
    keepScreenshot(QGuiApplication::primaryScreen()->grabWindow(w.winId()).toImage(),
                   "playback_stream.png");

    // The film engine needs the P2P module. Without it the test stops here with a message rather
    // than timing out.
    if (!components->isRegistered(QStringLiteral("{F3D0D36F-23F8-4682-A195-74C92B03D4AF}")))
        FAIL() << "the P2P player module is missing from bin/controls (build target quorvi_p2p, "
                  "needs libtorrent-rasterbar-dev)";
    programme(ui.节目列表框电影, QStringLiteral("风暴来临"), site.url("/media/film/storm.mp4"));
    w.playback().activation().activate(ProgrammeActivation::Films);
    EXPECT_TRUE(waitUntil(
        [&] { return ui.状态标签->text().endsWith(QStringLiteral("%QUORVI正在播放：风暴来临")); },
        30000))
        << ui.状态标签->text().toStdString();
    // While the film plays, the media player widget is collapsed to an empty rect.
    EXPECT_EQ(ui.播放器1->geometry(), QRect(0, 0, 0, 0));
    QImage film;
    EXPECT_TRUE(waitUntil([&] { return showsPicture(film = onScreen(&w, area)); }, 15000));
    keepScreenshot(QGuiApplication::primaryScreen()->grabWindow(w.winId()).toImage(),
                   "playback_film.png");
    // Stops the film's engine before the window and state are destroyed.
    state.qvodControl.Stop();
}

}  // namespace
}  // namespace quorvi::test
