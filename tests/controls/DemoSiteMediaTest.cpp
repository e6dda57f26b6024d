// Both players on the demo publisher site's own media: an HD FLV programme,
// a live channel and a film.

#include <gtest/gtest.h>

#include <QLibrary>

#include "PlayerTestSupport.h"
#include "controls/Component.h"
#include "platform/Registry.h"
#include "sources/ChannelLoadOptions.h"
#include "sources/M3uParser.h"
#include "sources/PlaylistFetch.h"
#include "support/DemoSite.h"

namespace quorvi {
namespace {

using test::DemoSite;
using test::MediaPlayerRig;
using test::waitUntil;

// One DemoSite is shared by every test of the suite, started once before the first test and
// deleted after the last, so tests must not stop or replace it.
class DemoSiteMedia : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // An empty generated root means the site's media could not be made; site_ then stays null,
        // and SetUp fails each test with the reason instead of dereferencing it.
        if (DemoSite::generatedRoot().isEmpty()) return;
        site_ = new DemoSite();
    }
    static void TearDownTestSuite() {
        delete site_;
        site_ = nullptr;
    }
    void SetUp() override {
        // A site that was created but is not running fails each test the same way as a missing
        // one.
        if (!site_ || !site_->isRunning())
            FAIL() << "the demo site is unavailable (its media need ffmpeg, Debian package ffmpeg, "
                      "installed by scripts/setup): "
                   << DemoSite::generationError().toStdString();
    }
    static DemoSite* site_;
};
DemoSite* DemoSiteMedia::site_ = nullptr;

TEST_F(DemoSiteMedia, MediaPlayerPlaysAnHdProgrammeAndALiveChannel) {
    MediaPlayerRig rig;
    rig.control->setUrl(site_->url(QStringLiteral("/media/hd/news.flv")));
    // State 3 is what these tests wait for as playing; on failure the event log shows which states
    // the control went through.
    ASSERT_TRUE(rig.waitForPlayState(3)) << ::testing::PrintToString(rig.log->events);
    // A position past one second shows frames are decoding, not only that the state was reached.
    ASSERT_TRUE(waitUntil([&] { return rig.control->currentPosition() > 1.0; }, 10000));
    rig.control->setUrl(site_->url(QStringLiteral("/live/news.ts")));
    ASSERT_TRUE(rig.waitForPlayState(3)) << ::testing::PrintToString(rig.log->events);
    // A live stream need not start at zero, so progress is measured from the position read once
    // the channel plays.
    const double at = rig.control->currentPosition();
    EXPECT_TRUE(waitUntil([&] { return rig.control->currentPosition() > at + 1.0; }, 10000));
    rig.control->close();
    // After close the rig reports state 1, the same state the forms test waits for when a link is
    // refused.
    EXPECT_EQ(rig.control->playState(), 1);
}

// Every way a list gives a channel's headers reaches the server: each channel
// of the site's forms list plays (its server answers 200 only to the headers
// its form gives), and the same link played without them is refused.
TEST_F(DemoSiteMedia, EachHeaderFormOfAChannelListReachesTheServer) {
    const QUrl address(site_->url(QStringLiteral("/iptv/forms.m3u")));
    const FetchedPlaylist fetched = fetchPlaylist(address);
    ASSERT_TRUE(fetched.ok()) << fetched.problem.toStdString();
    const Playlist list = parseM3u(fetched.body, address);
    ASSERT_EQ(list.channels.size(), 5u);  // the separator line is no channel
    MediaPlayerRig rig;
    // Builds the access-log line that is looked for, from the link's path only, so the host and
    // any query are ignored; a link to /iptv/a.ts answered with 200 gives "GET /iptv/a.ts 200".
    const auto answered = [](const QString& link, int status) {
        return QStringLiteral("GET %1 %2").arg(QUrl(link).path()).arg(status);
    };
    for (const Channel& c : list.channels) {
        SCOPED_TRACE(c.name.toStdString());
        // Each channel starts from a closed control, so the previous channel's stream cannot
        // answer for this one.
        rig.control->close();
        // Set before setUrl, so the load that setUrl starts carries this channel's headers.
        rig.control->setLoadOptions(loadOptionsFor(c));
        rig.control->setUrl(c.link);
        // The 200 line proves the headers reached the server, which a play state alone would not.
        EXPECT_TRUE(
            waitUntil([&] { return site_->accessLog().contains(answered(c.link, 200)); }, 15000))
            << site_->accessLog().join('\n').toStdString();
        ASSERT_TRUE(rig.waitForPlayState(3)) << ::testing::PrintToString(rig.log->events);
    }
    // The first channel is played again with no setLoadOptions call; the site must log 403 for it,
    // and the rig settles in state 1.
    const QString link = list.channels.front().link;
    rig.control->close();
    rig.control->setUrl(link);
    EXPECT_TRUE(waitUntil([&] { return site_->accessLog().contains(answered(link, 403)); }, 15000));
    EXPECT_TRUE(rig.waitForPlayState(1, 15000));
}

TEST_F(DemoSiteMedia, P2pPlayerPlaysAFilm) {
    // Called before the P2P module is loaded and any player is created.
    test::testPlayerOptions();
    QLibrary library;
    const QuorviComponentModule* module = nullptr;
    // loadP2pModule fills both library and module; both live until the end of the test.
    ASSERT_TRUE(test::loadP2pModule(library, module));
    QWidget host;
    host.resize(709, 390);
    ComponentInstance p2p = module->create(&host);
    ASSERT_TRUE(p2p.dispatch);
    // The P2P control is reached only by names through its dispatch: a property put, a method
    // call, property reads.
    p2p.dispatch->put(QStringLiteral("URL"), site_->url(QStringLiteral("/media/film/storm.mp4")));
    p2p.dispatch->call(QStringLiteral("play"));
    ASSERT_TRUE(waitUntil(
        [&] { return p2p.dispatch->get(QStringLiteral("PlayState")).toInt() == 3; }, 15000));
    // The film is longer than 60 seconds, so the seek to 30 stays inside it.
    EXPECT_GT(p2p.dispatch->get(QStringLiteral("Duration")).toInt(), 60);
    EXPECT_TRUE(waitUntil(
        [&] { return p2p.dispatch->get(QStringLiteral("get_DownPercent")).toInt() == 100; },
        20000));
    // The seek is put only after get_DownPercent reads 100, once the whole film has been fetched
    // from the site.
    p2p.dispatch->put(QStringLiteral("Currentpos"), 30);
    EXPECT_TRUE(waitUntil(
        [&] { return p2p.dispatch->get(QStringLiteral("Currentpos")).toInt() >= 30; }, 10000));
    p2p.dispatch->call(QStringLiteral("Stop"));
    // Stop on this player gives state 0, where the media player's close gives 1.
    EXPECT_EQ(p2p.dispatch->get(QStringLiteral("PlayState")).toInt(), 0);
}

}  // namespace
}  // namespace quorvi
