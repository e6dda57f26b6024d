// The players as the program reaches them: the registry of an installed
// program, the P2P player through QvodControl and the media player by its
// CLSID, playing media from the loopback server.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "PlayerTestSupport.h"
#include "controls/Clsid.h"
#include "controls/ComponentRegistry.h"
#include "hosting/QvodControl.h"
#include "platform/Registry.h"

namespace quorvi {
namespace {

using test::MediaServer;
using test::waitUntil;

// Reaches the P2P player the way an installed program does: installedComponents gives the registry
// of installed modules, and QvodControl creates the player through it.
TEST(InstalledPlayers, QvodControlPlaysThroughTheInstalledModule) {
    // Without the loopback server's media, the test fails with the reason rather than being
    // skipped.
    if (!MediaServer::instance().ok())
        FAIL() << "no test media: making it needs ffmpeg (Debian package ffmpeg, installed by "
                  "scripts/setup)";
    test::testPlayerOptions();
    auto registry = test::installedComponents();
    ASSERT_TRUE(registry->isRegistered(kQvodPlayerClsid));
    // The module registered for the CLSID must be the built P2P module file.
    EXPECT_EQ(registry->moduleFile(kQvodPlayerClsid), test::p2pModuleFile());
    ASSERT_TRUE(registry->isRegistered(kMediaPlayerClsid));

    // The install check of an installed program finds the module.
    DesktopRegistry appPaths(test::installedControlsFolder());
    EXPECT_TRUE(QFile::exists(p2pPlayerFile(appPaths)));

    QWidget window;
    window.resize(928, 470);
    window.show();
    QvodControl qvod(registry);
    // Created with zero position and size; Move later places it at x 207 with a 709 by 390 size.
    ASSERT_TRUE(qvod.Create(&window, 0, 0, 0, 0));
    qvod.Showcontrol(0);
    qvod.put_ViewFrame(0);
    qvod.Move(207, 0, 709, 390);
    // Stop before any URL, as a page would call it, must leave the player usable.
    qvod.Stop();
    qvod.URL(MediaServer::instance().url(QStringLiteral("/film.mp4")));
    qvod.play();
    ASSERT_TRUE(waitUntil([&] { return qvod.PlayState() == 3; }, 15000));
    // The duration is read in whole seconds; the loopback film gives 6.
    EXPECT_EQ(qvod.Duration(), 6);
    qvod.Move(0, 0, 0, 0);  // parked: the film goes on
    // Measured after parking, so the wait proves that playback went on at zero size.
    const int at = qvod.Currentpos();
    EXPECT_TRUE(waitUntil([&] { return qvod.Currentpos() >= at + 1; }, 10000));
    EXPECT_TRUE(waitUntil([&] { return qvod.get_DownPercent() == 100; }, 10000));
    qvod.Stop();
    EXPECT_EQ(qvod.PlayState(), 0);
}

// With an empty module folder nothing registers and Create fails; the later calls must then do
// nothing, so the state stays 0 and URL reads empty though it was set.
TEST(InstalledPlayers, WithoutTheModuleThePlayerIsNotInstalled) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto registry = std::make_shared<ComponentRegistry>();
    registry->loadModules(dir.path());
    EXPECT_FALSE(registry->isRegistered(kQvodPlayerClsid));
    DesktopRegistry appPaths(dir.path());
    EXPECT_FALSE(QFile::exists(p2pPlayerFile(appPaths)));

    QWidget window;
    QvodControl qvod(registry);
    EXPECT_FALSE(qvod.Create(&window, 0, 0, 0, 0));
    qvod.URL(QStringLiteral("http://127.0.0.1:1/film.mp4"));
    qvod.play();
    EXPECT_EQ(qvod.PlayState(), 0);
    EXPECT_EQ(qvod.URL(), QString());
}

// The media player is built in, added by registerBuiltinComponents, so no module folder is needed,
// and its widget is a MediaPlayerControl.
TEST(InstalledPlayers, MediaPlayerByItsClsid) {
    if (!MediaServer::instance().ok())
        FAIL() << "no test media: making it needs ffmpeg (Debian package ffmpeg, installed by "
                  "scripts/setup)";
    test::testPlayerOptions();
    ComponentRegistry registry;
    registerBuiltinComponents(registry);
    QWidget host;
    host.resize(320, 240);
    ComponentInstance player = registry.create(kMediaPlayerClsid, &host);
    ASSERT_TRUE(player.dispatch);
    ASSERT_NE(qobject_cast<MediaPlayerControl*>(player.widget), nullptr);
    // settings and controls are sub-objects read as DispatchPtr values from the player's
    // properties.
    DispatchPtr settings = player.dispatch->get(QStringLiteral("settings")).value<DispatchPtr>();
    ASSERT_TRUE(settings);
    // With autoStart set, putting the URL starts playback; no play call follows.
    settings->put(QStringLiteral("autoStart"), true);
    player.dispatch->put(QStringLiteral("stretchToFit"), true);
    EXPECT_TRUE(player.dispatch->get(QStringLiteral("stretchToFit")).toBool());
    player.dispatch->put(QStringLiteral("URL"),
                         MediaServer::instance().url(QStringLiteral("/hd.flv")));
    ASSERT_TRUE(waitUntil(
        [&] { return player.dispatch->get(QStringLiteral("playState")).toInt() == 3; }, 15000));
    DispatchPtr controls = player.dispatch->get(QStringLiteral("controls")).value<DispatchPtr>();
    ASSERT_TRUE(controls);
    ASSERT_TRUE(waitUntil(
        [&] {
            return controls->get(QStringLiteral("currentPositionString")).toString() ==
                   QStringLiteral("00:01");
        },
        10000));
    // The loopback file is fully buffered once playback has run a second.
    EXPECT_EQ(player.dispatch->get(QStringLiteral("network.bufferingProgress")).toInt(), 100);
    controls->call(QStringLiteral("pause"));
    EXPECT_EQ(player.dispatch->get(QStringLiteral("playState")).toInt(), 2);
    // Dotted names such as controls.stop and network.bufferingProgress reach a sub-object's member
    // directly from the player; stop leaves state 1 and close clears the URL.
    player.dispatch->call(QStringLiteral("controls.stop"));
    EXPECT_EQ(player.dispatch->get(QStringLiteral("playState")).toInt(), 1);
    player.dispatch->call(QStringLiteral("close"));
    EXPECT_EQ(player.dispatch->get(QStringLiteral("URL")).toString(), QString());
}

}  // namespace
}  // namespace quorvi
