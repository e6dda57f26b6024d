// A player core whose stream is stuck (the server sent its headers, perhaps
// a little of the medium, then nothing) is brought down off the window's
// thread: closing the player window or starting another programme in it
// keeps the window answering.

#include <gtest/gtest.h>

#include <QPointer>

#include "FaultSupport.h"
#include "controls/mediaplayer/MediaPlayerStates.h"
#include "controls/mpv/MpvTeardown.h"
#include "playback/MediaPlayer.h"
#include "playback/PlayerWindow.h"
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

}  // namespace
