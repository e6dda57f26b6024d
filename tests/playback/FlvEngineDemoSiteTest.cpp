// The FLV engine as the program runs it: FlvPlayer over the installed Flash
// replacement module, playing the demo site's FLV streams through the movie
// protocol alone (libmpv without picture or sound).

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "controls/Clsid.h"
#include "controls/ComponentRegistry.h"
#include "playback/FlvPlayer.h"
#include "support/DemoSite.h"
#include "support/InstalledComponents.h"
#include "support/TestServices.h"

using namespace quorvi;

namespace {

class FlvEngine : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qputenv("QUORVI_MPV_VO", "null");
        qputenv("QUORVI_MPV_AO", "null");
    }
    void SetUp() override {
        ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
        ASSERT_TRUE(registry->isRegistered(kShockwaveFlashClsid));
        parent.resize(640, 480);
        player.Create(&parent, 0, 0, 0, 0);
        player.Move(0, 0, 320, 240);
        player.SetVolume(100);
    }
    bool waitForState(FlvState state, int ms = 15000) {
        return test::waitUntil([&] { return player.GetState() == state; }, ms);
    }

    test::DemoSite site;
    std::shared_ptr<ComponentRegistry> registry = test::installedComponents();
    QWidget parent;
    FlvPlayer player{registry};
};

TEST_F(FlvEngine, PlaysPausesStopsPlaysAgainAndSeeks) {
    player.SetUrl(site.url("/media/hd/news.flv"));
    ASSERT_TRUE(waitForState(FlvState::Playing)) << player.QueryStreamStatus().toStdString();
    EXPECT_EQ(player.QueryStreamStatus(), QStringLiteral("NetStream.Buffer.Full"));
    EXPECT_TRUE(test::waitUntil([&] { return player.GetTotalSeconds() > 0; }));
    EXPECT_TRUE(test::waitUntil([&] { return player.GetPlaySeconds() >= 1; }, 10000));
    EXPECT_TRUE(player.QueryTimeText().contains(QLatin1Char('/')));
    // The demo site sends the whole stream at once, long before it has played:
    // fully fetched, it still plays.
    EXPECT_TRUE(test::waitUntil([&] { return player.QueryBuffering() == 100; }, 10000));
    EXPECT_EQ(player.GetState(), FlvState::Playing) << player.QueryStreamStatus().toStdString();

    player.Play();  // toggles: running → paused
    EXPECT_EQ(player.GetState(), FlvState::Paused);
    const int pausedAt = player.GetPlaySeconds();
    test::waitUntil([] { return false; }, 1500);
    EXPECT_LE(player.GetPlaySeconds(), pausedAt + 1);
    player.Play();  // paused → running
    EXPECT_EQ(player.QueryPlayState(), 1);

    player.Stop();
    EXPECT_EQ(player.GetState(), FlvState::Stopped);
    // Whatever the stopped stream still reports does not bring it back.
    test::waitUntil([] { return false; }, 1500);
    EXPECT_EQ(player.GetState(), FlvState::Stopped) << player.QueryStreamStatus().toStdString();
    player.Play();  // stopped → the same link again
    ASSERT_TRUE(waitForState(FlvState::Playing)) << player.QueryStreamStatus().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return player.QueryBuffering() == 100; }, 10000));
    EXPECT_EQ(player.GetState(), FlvState::Playing) << player.QueryStreamStatus().toStdString();

    player.Seek(10);  // the stream is 20 s long
    EXPECT_TRUE(test::waitUntil([&] { return player.GetPlaySeconds() >= 10; }, 15000))
        << player.QueryPlayTime().toStdString();
    // Played to its end, the stream stops with its play time at the total.
    player.Seek(18);
    EXPECT_TRUE(waitForState(FlvState::Stopped)) << player.QueryStreamStatus().toStdString();
    EXPECT_EQ(player.QueryPlayTime(), player.QueryTotalTime());
}

TEST_F(FlvEngine, MissingStreamShowsErrorAndIsRequestedAgainFromThePlayTime) {
    player.SetUrl(site.url("/media/hd/no-such-stream.flv"));
    ASSERT_TRUE(waitForState(FlvState::Error));
    EXPECT_EQ(player.QueryStreamStatus(), QStringLiteral("NetStream.Play.StreamNotFound"));
    EXPECT_TRUE(site.waitForLog(QStringLiteral("/media/hd/no-such-stream.flv?start=0"), 10000))
        << site.accessLog().join('\n').toStdString();
}

TEST_F(FlvEngine, LinksThatAreNotNetworkStreamsAreNeverPlayed) {
    for (const QString& link : {QStringLiteral("file:///etc/passwd"),
                                QStringLiteral("lavfi://testsrc"), QStringLiteral("/etc/hosts")}) {
        player.SetUrl(link);
        EXPECT_TRUE(waitForState(FlvState::Error)) << link.toStdString();
        EXPECT_EQ(player.GetTotalSeconds(), 0);
    }
}

}  // namespace
