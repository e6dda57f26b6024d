// The picture of both libmpv engines in their host widgets under a real X
// server (Xvfb, software OpenGL): it fills the host, survives parking at
// 0 x 0, and is saved as a screenshot for people to look at.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLibrary>
#include <QScreen>

#include "PlayerTestSupport.h"
#include "controls/Component.h"
#include "controls/mpv/MpvVideoWidget.h"
#include "platform/Registry.h"
#include "support/ScreenPicture.h"

namespace quorvi {
namespace {

using test::keepScreenshot;
using test::MediaServer;
using test::onScreen;
using test::showsPicture;
using test::waitUntil;

TEST(VideoPicture, BothEnginesShowTheirPictureInTheirHosts) {
    if (!MediaServer::instance().ok())
        FAIL() << "no test media: making it needs ffmpeg (Debian package ffmpeg, installed by "
                  "scripts/setup)";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("QUORVI engines"));
    window.setGeometry(40, 40, 860, 360);
    auto* mediaHost = new QWidget(&window);
    mediaHost->setGeometry(10, 10, 400, 300);
    auto* p2pHost = new QWidget(&window);
    p2pHost->setGeometry(440, 10, 400, 300);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));

    ComponentInstance media = createMediaPlayer(mediaHost, test::testPlayerOptions(true));
    auto* control = qobject_cast<MediaPlayerControl*>(media.widget);
    ASSERT_NE(control, nullptr);
    control->setStretchToFit(true);
    // A live channel and a 20 s local file: both still run after the parking.
    control->setUrl(MediaServer::instance().url(QStringLiteral("/live.ts")));

    QLibrary library;
    const QuorviComponentModule* module = nullptr;
    ASSERT_TRUE(test::loadP2pModule(library, module));
    ComponentInstance p2p = module->create(p2pHost);
    ASSERT_TRUE(p2p.dispatch);
    p2p.dispatch->put(QStringLiteral("LocalFile"),
                      MediaServer::instance().file(QStringLiteral("live.ts")));
    p2p.dispatch->call(QStringLiteral("play"));

    ASSERT_TRUE(waitUntil([&] { return control->playState() == 3; }, 15000));
    ASSERT_TRUE(
        waitUntil([&] { return p2p.dispatch->get(QStringLiteral("PlayState")).toInt() == 3; }));
    auto* video = qobject_cast<MpvVideoWidget*>(control->videoWidget());
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->hasRenderContext());
    EXPECT_EQ(video->geometry(), QRect(0, 0, 400, 300));

    EXPECT_TRUE(waitUntil([&] { return showsPicture(onScreen(mediaHost)); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return showsPicture(onScreen(p2pHost)); }, 10000));
    keepScreenshot(QGuiApplication::primaryScreen()
                       ->grabWindow(0, window.x(), window.y(), window.width(), window.height())
                       .toImage(),
                   QStringLiteral("engines-video.png"));

    // Parked at 0 x 0 both go on playing; moved back, the picture returns.
    mediaHost->setGeometry(0, 0, 0, 0);
    p2pHost->setGeometry(0, 0, 0, 0);
    const double mediaAt = control->currentPosition();
    const int p2pAt = p2p.dispatch->get(QStringLiteral("Currentpos")).toInt();
    EXPECT_TRUE(waitUntil([&] { return control->currentPosition() > mediaAt + 1.5; }, 10000));
    EXPECT_TRUE(waitUntil(
        [&] { return p2p.dispatch->get(QStringLiteral("Currentpos")).toInt() >= p2pAt + 2; },
        10000));
    mediaHost->setGeometry(10, 10, 400, 300);
    p2pHost->setGeometry(440, 10, 400, 300);
    EXPECT_EQ(control->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(video->geometry(), QRect(0, 0, 400, 300));
    EXPECT_TRUE(video->hasRenderContext());
    EXPECT_TRUE(waitUntil([&] { return showsPicture(onScreen(mediaHost)); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return showsPicture(onScreen(p2pHost)); }, 10000));
}

// A host created parked (as the program creates the P2P host) gets its
// picture once it is moved into place, even with the medium opened at once.
TEST(VideoPicture, AHostCreatedParkedShowsThePictureWhenMovedIn) {
    if (!MediaServer::instance().ok())
        FAIL() << "no test media: making it needs ffmpeg (Debian package ffmpeg, installed by "
                  "scripts/setup)";
    QWidget window;
    window.setGeometry(40, 40, 500, 360);
    auto* host = new QWidget(&window);
    host->setGeometry(0, 0, 0, 0);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    ComponentInstance media = createMediaPlayer(host, test::testPlayerOptions(true));
    auto* control = qobject_cast<MediaPlayerControl*>(media.widget);
    host->setGeometry(20, 20, 320, 240);
    control->setUrl(MediaServer::instance().url(QStringLiteral("/film.mp4")));
    ASSERT_TRUE(waitUntil([&] { return control->playState() == 3; }, 15000));
    auto* video = qobject_cast<MpvVideoWidget*>(control->videoWidget());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->geometry(), QRect(0, 0, 320, 240));
    EXPECT_TRUE(video->isVisible());
    EXPECT_TRUE(video->hasRenderContext());
    EXPECT_TRUE(waitUntil([&] { return showsPicture(onScreen(host)); }, 10000));
}

}  // namespace
}  // namespace quorvi
