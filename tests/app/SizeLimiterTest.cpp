/*
 * Tests the rules SizeLimiter::install applies and the sizes it imposes on a widget. An install
 * succeeds only for a non-null widget whose limits are not negative and whose maxima are not below
 * their minima. SizeLimiter::of finds the limiter that an install left on a widget. Limits are
 * given as outer sizes, and the widget gets client limits that are smaller by the frame.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/ui/SizeLimiter.h"

using quorvi::SizeLimiter;

namespace {

struct InstallCase {
    const char* what;
    // An empty optional leaves that side unlimited, so the case with every value empty still
    // installs.
    std::optional<int> minW, minH, maxW, maxH;
    bool installed;
};

TEST(SizeLimiterTest, InstallRules) {
    const InstallCase cases[] = {
        {"minimum only", 490, 300, {}, {}, true},
        {"no limits at all", {}, {}, {}, {}, true},
        {"negative minimum width", -1, 300, {}, {}, false},
        {"negative minimum height", 490, -5, {}, {}, false},
        {"maximum below minimum", 490, 300, 400, {}, false},
        {"maximum height below minimum", 490, 300, {}, 200, false},
        {"negative maximum", 490, 300, -1, {}, false},
        {"maximum equal to minimum", 490, 300, 490, 300, true},
    };
    for (const InstallCase& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        // Install and lookup must agree: a rejected install leaves nothing on the window for of()
        // to find.
        EXPECT_EQ(SizeLimiter::install(&window, c.minW, c.minH, c.maxW, c.maxH) != nullptr,
                  c.installed);
        EXPECT_EQ(SizeLimiter::of(&window) != nullptr, c.installed);
    }
    EXPECT_EQ(SizeLimiter::install(nullptr, 490, 300), nullptr);
}

TEST(SizeLimiterTest, LimitsApplyToTheOuterSizeAndStayPerWindow) {
    QWidget main, video, player;
    SizeLimiter::install(&main, 490, 300);
    {
        // This limiter's window is destroyed before the others are checked, so its 650 × 400 must
        // not affect any other window.
        QWidget transient;
        SizeLimiter::install(&transient, 650, 400);
    }
    SizeLimiter::install(&video, 650, 400);
    SizeLimiter::install(&player, 350, 300, 800, 600);
    // Client limits are the outer limits less the 10 × 40 notional frame.
    EXPECT_EQ(main.minimumSize(), QSize(480, 260));
    EXPECT_EQ(video.minimumSize(), QSize(640, 360));
    EXPECT_EQ(player.minimumSize(), QSize(340, 260));
    EXPECT_EQ(player.maximumSize(), QSize(790, 560));
    // A resize below the minimum is clamped to the client minimum.
    main.resize(100, 100);
    EXPECT_EQ(main.size(), QSize(480, 260));
    // The limiter still reports the outer value it was given, not the client one.
    EXPECT_EQ(SizeLimiter::of(&main)->minWidth(), 490);
}

}  // namespace
