// A player core whose stream is stuck (the server sent its headers, perhaps
// a little of the medium, then nothing) is brought down off the window's
// thread: closing the player window or starting another programme in it
// keeps the window answering. Quitting while a channel list or a guide
// trickles in is not held up by it.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QThreadPool>

#include "FaultSupport.h"
#include "controls/mediaplayer/MediaPlayerStates.h"
#include "controls/mpv/MpvTeardown.h"
#include "guide/GuideRefresher.h"
#include "playback/MediaPlayer.h"
#include "playback/PlayerWindow.h"
#include "sources/ChannelLists.h"
#include "support/DemoSite.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

// libmpv gives a demuxer caught in a read 0.1 s to end before it cancels it,
// then waits for the cancelled read: a core brought down on the window's
// thread stalls it 0.1 to 0.2 s (170-185 ms measured with the medium stuck).
// Off the window's thread, closing the player window stalls it 10-50 ms on
// a debug build; the bound leaves twice that for a slower build and a busy
// machine, and the figure printed shows what is left.
constexpr qint64 kTeardownStallBoundMs = 100;

const char kStuck[] = "/_fault/stall/media/hd/news.flv";

// Whether the site has been asked for `path` (with its query).
bool asked(const DemoSite& site, const QString& path) {
    return site.waitForLog(path, 0);
}

TEST(TeardownFaults, AStuckStreamNeverStallsTheWindowWhenItsCoreGoes) {
    DemoSite site(DemoSite::WithFaults);
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    PlayingWindow p(site.baseUrl());
    const struct {
        const char* what;
        const char* after;
        // Whether the stream has reached its stuck point.
        std::function<bool(PlayerWindow&, const QString& path)> stuck;
    } streams[] = {
        // The medium never opens: libmpv waits in its first read.
        {"headers, then nothing", "0",
         [&](PlayerWindow&, const QString& path) { return asked(site, path); }},
        // The medium plays, and the read ahead of it waits for more.
        {"two seconds of the medium, then nothing", "100000",
         [](PlayerWindow& w, const QString&) {
             return w.player().playState() == PlayState::Playing;
         }},
    };
    const struct {
        const char* what;
        bool closes;
    } actions[] = {{"player window closed", true}, {"another programme started", false}};
    int n = 0;
    for (const auto& s : streams) {
        for (const auto& a : actions) {
            const QString what =
                QString::fromLatin1(s.what) + QStringLiteral(", ") + QString::fromLatin1(a.what);
            SCOPED_TRACE(what.toStdString());
            const QString path = QStringLiteral("%1?after=%2&n=%3")
                                     .arg(QLatin1String(kStuck), QLatin1String(s.after))
                                     .arg(++n);
            p.window->playInPlayerWindow(site.url(path), QStringLiteral("卡住的节目"));
            QPointer<PlayerWindow> player = p.window->playerWindow();
            ASSERT_TRUE(player);
            ASSERT_TRUE(waitUntil([&] { return s.stuck(*player, path); }, 20000));

            StallMeter meter;
            if (a.closes) {
                player->close();
                // Until the core is gone for good.
                EXPECT_TRUE(
                    waitUntil([&] { return !player && pendingMpvTeardowns() == 0; }, 20000));
            } else {
                // The next programme is stuck as well, once libmpv has let
                // the first one go.
                const QString next =
                    QStringLiteral("%1?after=0&n=next%2").arg(QLatin1String(kStuck)).arg(n);
                p.window->playInPlayerWindow(site.url(next), QStringLiteral("下一个"));
                EXPECT_TRUE(waitUntil([&] { return asked(site, next); }, 20000));
            }
            EXPECT_LT(meter.report(what), kTeardownStallBoundMs);
            delete player;
        }
    }
}

// The exit's own bound: the program ends within this after it was told to.
constexpr qint64 kQuitBoundMs = 2000;

// Quitting while a channel list or a guide comes in a byte a second: the
// lists and the guide refresher go at once, and the workers the exit waits
// for (the application waits for the shared pool) end within the bound.
TEST(TeardownFaults, QuittingWhileAListOrAGuideTricklesInIsNotHeldUp) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray list =
        "#EXTM3U url-tvg=\"/_fault/slow/guide.xml?chunk=1&delay=1000\"\n"
        "#EXTINF:-1 tvg-id=\"a\",A\nhttp://127.0.0.1:9/a.ts\n";
    QByteArray guide = "<?xml version=\"1.0\"?>\n<tv>\n<channel id=\"a\"/>\n";
    for (int i = 0; i < 20; ++i)
        guide += "<programme channel=\"a\" start=\"20260101" + QByteArray::number(10 + i) +
                 "0000 +0000\"><title>x</title></programme>\n";
    guide += "</tv>\n";
    for (const auto& [name, body] : {std::pair{"list.m3u", list}, std::pair{"guide.xml", guide}}) {
        QFile f(root.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    DemoSite site(root.path(), DemoSite::WithFaults);
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    const struct {
        const char* what;
        const char* list;     // the list fetched
        const char* waitFor;  // the request that trickles when the program quits
        bool guide;           // the guide is read (or else the list)
    } cases[] = {
        {"list fetch", "/_fault/slow/list.m3u?chunk=1&delay=1000", "/_fault/slow/list.m3u", false},
        {"guide import", "/list.m3u", "/_fault/slow/guide.xml", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir data;
        ManualClock clock;
        auto lists = std::make_unique<ChannelLists>(data.filePath(QStringLiteral("data")));
        auto refresher = std::make_unique<GuideRefresher>(
            *lists, clock,
            GuideRefresher::Options{data.filePath(QStringLiteral("guide.db")),
                                    data.filePath(QStringLiteral("cache")), kMaxGuideBytes});
        bool listRead = false;
        lists->fetch(QUrl(site.url(QString::fromLatin1(c.list))), [&](const ListLoad& load) {
            listRead = true;
            if (load.playlist) lists->add(load);
        });
        ASSERT_TRUE(site.waitForLog(QString::fromLatin1(c.waitFor), 10000));
        // Under way for a little longer: the body is coming in.
        waitUntil([] { return false; }, 1500);
        // Still reading when the program quits.
        ASSERT_TRUE(c.guide ? refresher->busy() : !listRead);
        QElapsedTimer quitting;
        quitting.start();
        refresher.reset();
        lists.reset();
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(int(kQuitBoundMs)))
            << "a worker still reads";
        EXPECT_LT(quitting.elapsed(), kQuitBoundMs);
    }
}

}  // namespace
