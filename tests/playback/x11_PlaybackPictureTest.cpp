// The whole main window under a real X server: a stream programme and a film
// activated from their lists show their pictures in the video area, with the
// status and time texts moving. Screenshots are kept for people to look at.

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QSet>
#include <QStandardItemModel>
#include <QTreeView>

#include "app/GlobalState.h"
#include "app/MainWindow.h"
#include "controls/ComponentRegistry.h"
#include "playback/EngineStarts.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "support/DemoSite.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

QImage onScreen(QWidget* window, const QRect& area) {
    const QPoint at = window->mapToGlobal(area.topLeft());
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), area.width(), area.height())
        .toImage();
}

// The demo media draw test patterns with labels: many colours, little black.
bool showsPicture(const QImage& image) {
    if (image.isNull()) return false;
    QSet<QRgb> colours;
    int dark = 0, total = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QRgb c = image.pixel(x, y);
            colours.insert(c & 0xf0f0f0);
            if (qGray(c) < 16) ++dark;
            ++total;
        }
    return colours.size() > 30 && dark < total / 2;
}

void keep(const QImage& image, const QString& name) {
    const QString dir = QStringLiteral(QUORVI_BUILD_DIR "/screenshots");
    QDir().mkpath(dir);
    image.save(dir + '/' + name);
}

void programme(QTreeView* list, const QString& name, const QString& link) {
    auto* model = new QStandardItemModel(list);
    model->appendRow({new QStandardItem("1"), new QStandardItem(name), new QStandardItem(link)});
    list->setModel(model);
    list->setCurrentIndex(model->index(0, 0));
}

TEST(PlaybackPicture, StreamAndFilmPlayInTheVideoArea) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    DemoSite site;
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    qputenv("QUORVI_MPV_AO", "null");
    TestServices ts;
    ts.services.settings.siteBase = site.baseUrl();
    const QString controls = QStringLiteral(QUORVI_BIN_DIR "/controls");
    ts.services.registry = std::make_shared<DesktopRegistry>(controls);
    auto components = std::make_shared<ComponentRegistry>();
    registerBuiltinComponents(*components);
    components->loadModules(controls);
    ts.services.components = components;
    GlobalState state(components);
    MainWindow w(ts.services, state);
    w.show();
    w.startUp();
    EXPECT_TRUE(ts.dialogs->windowsRun().isEmpty());  // the P2P player is installed
    const MainUi& ui = w.ui();

    programme(ui.节目列表框流媒体, QStringLiteral("新闻综合"), site.url("/live/news.ts"));
    w.playback().activation().activate(ProgrammeActivation::StreamTv);
    ASSERT_TRUE(waitUntil([&] { return ui.流媒体实时时钟->isActive(); }, 30000))
        << ui.状态标签->text().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !ui.时间标签->text().isEmpty(); }, 5000));
    const QRect area = w.playback().engineStarts().ComputeVideoArea();
    EXPECT_EQ(ui.播放器1->geometry(), area);
    QImage stream;
    EXPECT_TRUE(waitUntil(
        [&] {
            return showsPicture(stream =
                                    onScreen(&w, QRect(QPoint(0, 0), w.size()).intersected(area)));
        },
        15000));
    keep(QGuiApplication::primaryScreen()->grabWindow(w.winId()).toImage(), "playback_stream.png");

    if (!components->isRegistered(QStringLiteral("{F3D0D36F-23F8-4682-A195-74C92B03D4AF}")))
        GTEST_SKIP() << "P2P module not built";
    programme(ui.节目列表框电影, QStringLiteral("风暴来临"), site.url("/media/film/storm.mp4"));
    w.playback().activation().activate(ProgrammeActivation::Films);
    EXPECT_TRUE(waitUntil(
        [&] { return ui.状态标签->text().endsWith(QStringLiteral("%QUORVI正在播放：风暴来临")); },
        30000))
        << ui.状态标签->text().toStdString();
    EXPECT_EQ(ui.播放器1->geometry(), QRect(0, 0, 0, 0));
    QImage film;
    EXPECT_TRUE(waitUntil([&] { return showsPicture(film = onScreen(&w, area)); }, 15000));
    keep(QGuiApplication::primaryScreen()->grabWindow(w.winId()).toImage(), "playback_film.png");
    state.qvodControl.Stop();
}

}  // namespace
}  // namespace quorvi::test
