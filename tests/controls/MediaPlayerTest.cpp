// The media-player control playing real media from a loopback server through
// headless libmpv (no picture, no sound device).

#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "controls/mpv/MpvCore.h"
#include "sources/ChannelLoadOptions.h"

namespace quorvi {
namespace {

using test::MediaPlayerRig;
using test::MediaServer;
using test::waitUntil;
using Events = std::vector<std::string>;

class MediaPlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!MediaServer::instance().ok())
            FAIL() << "no test media: making it needs ffmpeg (Debian package ffmpeg, installed by "
                      "scripts/setup)";
    }
    static QString url(const char* path) {
        return MediaServer::instance().url(QString::fromLatin1(path));
    }
};

TEST(PositionString, FormatsAsThePublishedControl) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "00:00"},      {0.99, "00:00"},     {5, "00:05"},        {59.9, "00:59"},
        {60, "01:00"},     {61, "01:01"},       {599, "09:59"},      {3599, "59:59"},
        {3600, "1:00:00"}, {3725.5, "1:02:05"}, {36000, "10:00:00"}, {-3, "00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatPositionString(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST_F(MediaPlayer, OpenPlayPausePlayStopRaiseThePublishedSequence) {
    MediaPlayerRig rig;
    auto* c = rig.control;
    EXPECT_EQ(c->playState(), 0);
    EXPECT_TRUE(c->autoStart());

    c->setUrl(url("/film.mp4"));
    EXPECT_EQ(c->url(), url("/film.mp4"));
    ASSERT_TRUE(rig.waitForPlayState(3)) << ::testing::PrintToString(rig.log->events);
    EXPECT_EQ(rig.log->take(), (Events{"o8", "p9", "o9", "o10", "p6", "o11", "o12", "o13", "p3"}));
    EXPECT_EQ(c->openState(), 13);
    EXPECT_EQ(c->bufferingProgress(), 100);

    ASSERT_TRUE(waitUntil([&] { return c->currentPosition() >= 1.0; }, 10000));
    EXPECT_TRUE(c->currentPositionString().startsWith(QLatin1String("00:0")))
        << c->currentPositionString().toStdString();

    c->pause();
    EXPECT_EQ(c->playState(), 2);
    const double frozen = c->currentPosition();
    c->play();
    EXPECT_EQ(c->playState(), 3);
    ASSERT_TRUE(waitUntil([&] { return c->currentPosition() > frozen + 0.3; }, 10000));
    c->stop();
    EXPECT_EQ(c->playState(), 1);
    EXPECT_EQ(rig.log->take(), (Events{"p2", "p3", "p1"}));

    // Nothing more arrives from the stopped medium; stop again raises nothing.
    c->stop();
    waitUntil([] { return false; }, 500);
    EXPECT_EQ(rig.log->take(), Events{});
    EXPECT_EQ(c->currentPositionString(), QString());
    EXPECT_EQ(c->url(), url("/film.mp4"));

    // Play after stop opens the address again.
    c->play();
    ASSERT_TRUE(rig.waitForPlayState(3));
    c->close();
    EXPECT_EQ(c->url(), QString());
    EXPECT_EQ(c->playState(), 1);
    EXPECT_EQ(c->openState(), 0);
    const Events tail = rig.log->take();
    ASSERT_GE(tail.size(), 2u);
    EXPECT_EQ(Events(tail.end() - 2, tail.end()), (Events{"p1", "o0"}));
}

TEST_F(MediaPlayer, EndOfMediaIsRaisedAsMediaEndedThenStopped) {
    MediaPlayerRig rig;
    rig.control->setUrl(url("/short.mp4"));
    ASSERT_TRUE(rig.waitForPlayState(3));
    rig.log->take();
    ASSERT_TRUE(rig.waitForPlayState(1, 15000));
    EXPECT_EQ(rig.log->take(), (Events{"p8", "p1"}));

    // As the program does: stop in the handler of state 8. Still one stop.
    QObject::connect(rig.control, &MediaPlayerControl::playStateChange, rig.control,
                     [c = rig.control](int s) {
                         if (s == 8) c->stop();
                     });
    rig.control->play();
    ASSERT_TRUE(rig.waitForPlayState(3));
    rig.log->take();
    ASSERT_TRUE(rig.waitForPlayState(1, 15000));
    EXPECT_EQ(rig.log->take(), (Events{"p8", "p1"}));
}

TEST_F(MediaPlayer, PlaysFlvAndALiveChannel) {
    MediaPlayerRig rig;
    rig.control->setUrl(url("/hd.flv"));
    ASSERT_TRUE(rig.waitForPlayState(3));
    ASSERT_TRUE(waitUntil([&] { return rig.control->currentPosition() > 0.5; }));

    // A new URL replaces the current medium without a close in between.
    rig.log->take();
    rig.control->setUrl(url("/live.ts"));
    ASSERT_TRUE(rig.waitForPlayState(3)) << ::testing::PrintToString(rig.log->events);
    const Events live = rig.log->take();
    EXPECT_EQ(live.front(), "o8");
    EXPECT_EQ(std::count(live.begin(), live.end(), "p8"), 0);  // the old medium raises nothing
    EXPECT_EQ(std::count(live.begin(), live.end(), "p1"), 0);
    const double start = rig.control->currentPosition();
    ASSERT_TRUE(waitUntil([&] { return rig.control->currentPosition() > start + 1.0; }, 10000));
    EXPECT_EQ(rig.control->downloadProgress(), 100);  // a live channel has no end to fetch

    // A channel with options of its own (a Referer, a user agent) plays and
    // raises its states like any other.
    rig.log->take();
    rig.control->setLoadOptions({{"referrer", "http://127.0.0.1/page"}, {"user-agent", "UA/1"}});
    rig.control->setUrl(url("/hd.flv"));
    ASSERT_TRUE(rig.waitForPlayState(3)) << ::testing::PrintToString(rig.log->events);
    EXPECT_EQ(rig.log->take().front(), "o8");
}

// A channel's headers reach the server for its own load only: the guarded
// film plays with them (commas and a backslash inside them kept) and is
// refused without them.
TEST_F(MediaPlayer, AChannelsHeadersReachTheServerForItsLoadOnly) {
    MediaPlayerRig rig;
    Channel channel;
    channel.referrer = QString::fromLatin1(test::kGuardReferer);
    channel.userAgent = QString::fromLatin1(test::kGuardUserAgent);
    channel.origin = QString::fromLatin1(test::kGuardOrigin);
    channel.cookie = QString::fromLatin1(test::kGuardCookie);
    rig.control->setLoadOptions(loadOptionsFor(channel));
    rig.control->setUrl(url("/guarded.flv"));
    ASSERT_TRUE(rig.waitForPlayState(3)) << ::testing::PrintToString(rig.log->events);

    rig.log->take();
    rig.control->setUrl(url("/guarded.flv"));
    ASSERT_TRUE(rig.waitForPlayState(1, 15000)) << ::testing::PrintToString(rig.log->events);
    const Events events = rig.log->take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "p3"), 0);
}

// Bad addresses and broken servers: the state shows it, nothing hangs, and
// the next address plays.
TEST_F(MediaPlayer, UnplayableAddressesStopAndTheNextOnePlays) {
    MediaPlayerRig rig;
    const QString cases[] = {
        url("/missing.mp4"),
        url("/page.mp4"),
        QStringLiteral("file://") + MediaServer::instance().file(QStringLiteral("film.mp4")),
        MediaServer::instance().file(QStringLiteral("film.mp4")),
        QStringLiteral("av://lavfi:testsrc"),
        QStringLiteral("http://127.0.0.1:1/nothing-listens-here.mp4"),
    };
    for (const QString& address : cases) {
        rig.log->take();
        rig.control->setUrl(address);
        EXPECT_EQ(rig.control->url(), address);
        ASSERT_TRUE(rig.waitForPlayState(1, 15000)) << address.toStdString();
        const Events events = rig.log->take();
        EXPECT_EQ(events.front(), "o8") << address.toStdString();
        EXPECT_EQ(events.back(), "p1") << address.toStdString();
        EXPECT_EQ(std::count(events.begin(), events.end(), "p3"), 0) << address.toStdString();
    }
    rig.control->setUrl(QString());
    EXPECT_EQ(rig.control->url(), QString());
    rig.control->setUrl(url("/film.mp4"));
    EXPECT_TRUE(rig.waitForPlayState(3));
}

// The stream is already opening while the address's first texts are shown: a
// handler that stops, closes or puts another address in that sequence must
// hear nothing more of the medium it gave up.
TEST_F(MediaPlayer, AHandlerThatGivesUpTheAddressMidSequenceHearsNoMoreOfIt) {
    struct Case {
        const char* when;
        const char* action;
        Events expected;
        int settledState;
    };
    const Case cases[] = {
        {"o9", "stop", {"o8", "p9", "o9", "p1"}, 1},
        {"p9", "close", {"o8", "p9", "p1", "o0"}, 1},
        {"o8", "film", {"o8", "p9", "o9", "o10", "p6", "o11", "o12", "o13", "p3"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.when) + " " + c.action);
        MediaPlayerRig rig;
        MediaPlayerControl* player = rig.control;
        bool done = false;
        auto act = [&](const std::string& event) {
            if (done || event != c.when) return;
            done = true;
            const std::string action = c.action;
            if (action == "stop")
                player->stop();
            else if (action == "close")
                player->close();
            else
                player->setUrl(url("/film.mp4"));
        };
        QObject::connect(player, &MediaPlayerControl::openStateChange, player,
                         [&](int s) { act("o" + std::to_string(s)); });
        QObject::connect(player, &MediaPlayerControl::playStateChange, player,
                         [&](int s) { act("p" + std::to_string(s)); });
        // A stream that would play, or one that would fail: either way its
        // events must not reach the new task.
        player->setUrl(url(c.settledState == 3 ? "/missing.mp4" : "/film.mp4"));
        ASSERT_TRUE(rig.waitForPlayState(c.settledState));
        waitUntil([] { return false; }, 1000);
        EXPECT_EQ(rig.log->take(), c.expected);
        EXPECT_EQ(player->playState(), c.settledState);
    }
}

// libmpv's stream layer retries a broken connection a few times (shown as
// buffering) before the medium ends where its data ends.
TEST_F(MediaPlayer, ABrokenOffStreamEndsAndTheNextOnePlays) {
    MpvOptions options = test::testPlayerOptions();
    options.networkTimeoutSeconds = 2;
    MediaPlayerRig reset(options);
    MediaPlayerRig stall(options);
    reset.control->setUrl(url("/reset.mp4"));
    stall.control->setUrl(url("/stall.mp4"));
    for (MediaPlayerRig* rig : {&reset, &stall}) {
        ASSERT_TRUE(rig->waitForPlayState(1, 60000))
            << rig->control->url().toStdString() << ::testing::PrintToString(rig->log->events);
        const Events events = rig->log->take();
        const bool ended = std::count(events.begin(), events.end(), "p8") > 0;
        const bool reconnected = std::count(events.begin(), events.end(), "p11") > 0;
        EXPECT_GE(std::count(events.begin(), events.end(), "p3"), 1)
            << ::testing::PrintToString(events);  // it played before it broke off
        EXPECT_TRUE(ended || reconnected) << ::testing::PrintToString(events);
        EXPECT_EQ(events.back(), "p1");
        rig->control->setUrl(url("/short.mp4"));
        EXPECT_TRUE(rig->waitForPlayState(3));
    }
}

TEST_F(MediaPlayer, BufferingProgressShowsDuringASlowStart) {
    MediaPlayerRig rig;
    rig.control->setUrl(url("/slow.mp4"));
    bool sawPartial = false;
    const bool played = waitUntil(
        [&] {
            const int b = rig.control->bufferingProgress();
            if (rig.control->playState() == 6 && b > 0 && b < 100) sawPartial = true;
            return rig.control->playState() == 3;
        },
        30000);
    EXPECT_TRUE(sawPartial);
    EXPECT_TRUE(played) << ::testing::PrintToString(rig.log->events);
    EXPECT_NE(std::find(rig.log->events.begin(), rig.log->events.end(), "p6"),
              rig.log->events.end());
}

TEST_F(MediaPlayer, SettingsAndProgress) {
    MediaPlayerRig rig;
    auto* c = rig.control;
    c->setVolume(37);
    EXPECT_EQ(c->volume(), 37);
    c->setVolume(250);
    EXPECT_EQ(c->volume(), 100);

    // autoStart off: the medium opens and waits, ready, for play.
    c->setAutoStart(false);
    c->setUrl(url("/film.mp4"));
    ASSERT_TRUE(rig.waitForPlayState(10)) << ::testing::PrintToString(rig.log->events);
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(c->currentPosition(), 0.0);
    c->play();
    ASSERT_TRUE(rig.waitForPlayState(3));

    ASSERT_TRUE(waitUntil([&] { return c->downloadProgress() == 100; }, 10000));
    c->setCurrentPosition(4.0);
    ASSERT_TRUE(waitUntil([&] { return c->currentPosition() >= 4.0; }, 10000));
}

TEST_F(MediaPlayer, ParkedAtZeroSizeItKeepsPlaying) {
    MediaPlayerRig rig;
    rig.host->show();
    rig.control->setUrl(url("/film.mp4"));
    ASSERT_TRUE(rig.waitForPlayState(3));
    rig.host->setGeometry(0, 0, 0, 0);
    EXPECT_EQ(rig.control->size(), QSize(0, 0));
    const double parked = rig.control->currentPosition();
    ASSERT_TRUE(waitUntil([&] { return rig.control->currentPosition() > parked + 1.0; }, 10000));
    rig.host->setGeometry(10, 10, 300, 200);
    EXPECT_EQ(rig.control->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(rig.control->playState(), 3);
}

}  // namespace
}  // namespace quorvi
