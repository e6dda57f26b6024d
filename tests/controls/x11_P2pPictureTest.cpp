// A film over BitTorrent in the P2P player under a real X server: the demo
// seeder as the only peer of a magnet, the film's picture in the host.

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "P2pTestSupport.h"
#include "support/DemoSite.h"
#include "support/ScreenPicture.h"

namespace quorvi {
namespace {

using test::DemoSeeder;
using test::keepScreenshot;
using test::onScreen;
using test::showsPicture;
using test::waitUntil;

TEST(P2pPicture, AMagnetFilmShowsItsPictureInTheHost) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    DemoSeeder seeder;
    ASSERT_TRUE(seeder.isRunning()) << seeder.error().toStdString();
    test::P2pHome home;
    test::P2pRig rig(/*video=*/true);
    ASSERT_TRUE(rig.loaded);
    rig.open(seeder.magnet(QStringLiteral("storm.mp4")));
    ASSERT_TRUE(rig.waitForState(3));
    const bool picture = waitUntil([&] { return showsPicture(onScreen(rig.host())); }, 10000);
    keepScreenshot(onScreen(rig.host()), QStringLiteral("p2p-magnet-film.png"));
    EXPECT_TRUE(picture);
    EXPECT_TRUE(waitUntil([&] { return rig.get("get_DownPercent") == 100; }, 20000));
}

}  // namespace
}  // namespace quorvi
