// Full screen on a desktop of two screens: it covers the whole screen the
// window is on, and leaving it puts the window back on that screen.

#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "app/WindowModes.h"

using namespace quorvi;

namespace {

// Both rectangles match those hasTwoScreens checks. The right screen starts at x 1920, so the
// third case, at x 1720 with a window 928 wide, has 200 pixels on the left screen and 728 on the
// right.
const QRect kLeft(0, 0, 1920, 1080);
const QRect kRight(1920, 0, 1280, 1024);

// The predicate is never true, so the call lasts its whole 50 ms limit, giving the window's
// pending moves and resizes time to land before the next check.
void settle() {
    test::waitUntil([] { return false; }, 50);
}

TEST(FullScreenTest, CoversTheWholeScreenTheWindowIsOnAndComesBackThere) {
    ASSERT_TRUE(test::hasTwoScreens()) << test::kTwoScreensHint;
    struct Case {
        const char* what;
        QPoint movedTo;
        QRect screen;
    };
    const Case cases[] = {
        {"left screen", {300, 200}, kLeft},
        {"right screen", {kRight.x() + 100, 150}, kRight},
        {"mostly on the right screen", {kRight.x() - 200, 150}, kRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ShellFixture f;
        f.showAt(928, 510);
        f.ui.选择框3->setChecked(true);
        f.window->move(c.movedTo);
        // Moving a window does not take effect at once, so the test waits for the new position
        // before toggling; otherwise full screen could pick the screen the window was on before.
        ASSERT_TRUE(test::waitUntil([&] { return f.window->pos() == c.movedTo; }));
        settle();

        f.shell->modes().toggleFullScreen();
        EXPECT_TRUE(f.window->windowState().testFlag(Qt::WindowFullScreen));
        ASSERT_TRUE(test::waitUntil([&] { return f.window->geometry() == c.screen; }))
            << f.window->geometry().x() << "," << f.window->geometry().y() << " "
            << f.window->width() << "x" << f.window->height();
        settle();
        // Child widgets are placed in window coordinates, so full screen gives them the screen's
        // size at the origin, for example 0, 0, 1280 × 1024 on the right screen.
        const QRect whole(QPoint(0, 0), c.screen.size());
        EXPECT_EQ(f.ui.遮掩标签->geometry(), whole);
        EXPECT_EQ(f.ui.播放器1->geometry(), whole);

        // Back at its saved size, centred on the same screen.
        f.shell->modes().toggleFullScreen();
        EXPECT_FALSE(f.window->windowState().testFlag(Qt::WindowFullScreen));
        // Leaving full screen is checked by the size 918 × 470, while the centring below uses the
        // 928 × 510 given to showAt.
        ASSERT_TRUE(test::waitUntil([&] { return f.window->size() == QSize(918, 470); }));
        settle();
        // Centred on the left screen this is ((1920 − 928) / 2, (1080 − 510) / 2) = (496, 285). On
        // the right screen it is (1920 + 176, 257) = (2096, 257).
        EXPECT_EQ(f.window->pos(), QPoint(c.screen.x() + (c.screen.width() - 928) / 2,
                                          c.screen.y() + (c.screen.height() - 510) / 2));
        EXPECT_FALSE(f.ui.控制_分组框->isHidden());
    }
}

TEST(FullScreenTest, AWindowMaximisedOnTheRightScreenIsMaximisedThereAgain) {
    ASSERT_TRUE(test::hasTwoScreens()) << test::kTwoScreensHint;
    test::ShellFixture f;
    f.window->move(kRight.x() + 100, 100);
    f.window->showMaximized();
    ASSERT_TRUE(
        test::waitUntil([&] { return f.window->windowState().testFlag(Qt::WindowMaximized); }));
    // A maximised window's geometry leaves out its frame, so it is checked to lie inside the right
    // screen rather than to equal it.
    ASSERT_TRUE(test::waitUntil([&] { return kRight.contains(f.window->geometry()); }));

    f.shell->modes().toggleFullScreen();
    ASSERT_TRUE(test::waitUntil([&] { return f.window->geometry() == kRight; }));
    f.shell->modes().toggleFullScreen();
    EXPECT_TRUE(f.window->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_FALSE(f.window->windowState().testFlag(Qt::WindowFullScreen));
    // After leaving full screen, the frame again fills the maximised area, so the outer size is
    // the right screen's 1280 × 1024.
    ASSERT_TRUE(test::waitUntil([&] { return f.window->frameGeometry().size() == kRight.size(); }));
    EXPECT_TRUE(kRight.contains(f.window->geometry()));
}

}  // namespace
