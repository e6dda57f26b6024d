// Edge snapping on a desktop of two screens: the left one (1920 × 1080, the
// primary) and the right one (1280 × 1024) beside it.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "ScreensFixture.h"
#include "app/EdgeSnapper.h"

using namespace quorvi;

namespace {

struct SnapCase {
    const char* what;
    QSize outer;
    // Where the window's frame is moved to, and its expected place after the
    // tick, both as functions of the frame width.
    std::function<QPoint(int frameWidth)> movedTo;
    std::function<QPoint(int frameWidth)> expected;
};

QPoint at(int x, int y) {
    return QPoint(x, y);
}

TEST(EdgeSnapTest, EdgesWithin20PixelsOfTheWindowsScreenSnapAfterTheTimer) {
    ASSERT_TRUE(test::hasTwoScreens()) << test::kTwoScreensHint;
    const int L = 1920;         // the left screen's width
    const int R = 1920 + 1280;  // the right screen's right edge
    const SnapCase cases[] = {
        {"left at 15", {928, 510}, [](int) { return at(15, 100); }, [](int) { return at(0, 100); }},
        {"left at -30",
         {928, 510},
         [](int) { return at(-30, 100); },
         [](int) { return at(0, 100); }},
        {"top at 20", {928, 510}, [](int) { return at(300, 20); }, [](int) { return at(300, 0); }},
        {"top at 25 stays",
         {928, 510},
         [](int) { return at(300, 25); },
         [](int) { return at(300, 25); }},
        {"right edge 12 short of the left screen's",
         {928, 510},
         [=](int fw) { return at(L - fw - 12, 200); },
         [=](int fw) { return at(L - fw, 200); }},
        {"wider than the left screen, so across both: stays",
         {2000, 510},
         [](int) { return at(5, 5); },
         [](int) { return at(5, 5); }},
        // The right screen: its own edges, not the primary screen's width.
        {"on the right screen, away from its edges, stays",
         {928, 510},
         [=](int) { return at(L + 200, 300); },
         [=](int) { return at(L + 200, 300); }},
        {"left at 15 into the right screen",
         {928, 510},
         [=](int) { return at(L + 15, 300); },
         [=](int) { return at(L, 300); }},
        {"top at 12 on the right screen",
         {928, 510},
         [=](int) { return at(L + 200, 12); },
         [=](int) { return at(L + 200, 0); }},
        {"right edge 12 short of the right screen's",
         {928, 510},
         [=](int fw) { return at(R - fw - 12, 300); },
         [=](int fw) { return at(R - fw, 300); }},
        {"spanning both screens stays",
         {928, 510},
         [=](int) { return at(L - 300, 10); },
         [=](int) { return at(L - 300, 10); }},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::ShellFixture f;
        f.showAt(c.outer.width(), c.outer.height());
        QTimer* timer = f.ui.判断时钟;
        // Let the first placement's own timer run out, and a snap it made settle.
        f.shell->snapper().tick();
        ASSERT_TRUE(test::waitUntil([&] { return !timer->isActive(); }));
        test::waitUntil([] { return false; }, EdgeSnapper::kDelayMs + 100);

        const int frameWidth = f.window->frameGeometry().width();
        f.window->move(c.movedTo(frameWidth));
        ASSERT_TRUE(test::waitUntil([&] { return timer->isActive(); }));
        EXPECT_EQ(timer->interval(), 300);

        f.shell->snapper().tick();
        const QPoint want = c.expected(frameWidth);
        // (The offscreen window system may shift a window hanging off the
        // screen's left edge by its 2-pixel frame.)
        ASSERT_TRUE(test::waitUntil([&] {
            return f.window->pos().y() == want.y() && std::abs(f.window->pos().x() - want.x()) <= 2;
        })) << f.window->pos().x()
            << "," << f.window->pos().y();
        // The snap's own moves do not arm the timer again.
        test::waitUntil([] { return false; }, 100);
        EXPECT_FALSE(timer->isActive());
    }
}

TEST(EdgeSnapTest, MovesWhileTheTimerRunsNeitherRearmNorLayOut) {
    ASSERT_TRUE(test::hasTwoScreens()) << test::kTwoScreensHint;
    test::ShellFixture f;
    f.showAt(928, 510);
    QTimer* timer = f.ui.判断时钟;
    f.shell->snapper().tick();
    ASSERT_TRUE(test::waitUntil([&] { return !timer->isActive(); }));

    // A move with the timer stopped arms it and lays out.
    f.ui.画板2->setGeometry(1, 1, 1, 1);
    f.window->move(400, 300);
    ASSERT_TRUE(test::waitUntil([&] { return timer->isActive(); }));
    EXPECT_EQ(f.ui.画板2->geometry(), QRect(207, 0, 709, 390));

    // Further moves while it runs do nothing at all.
    f.ui.画板2->setGeometry(1, 1, 1, 1);
    f.window->move(410, 310);
    ASSERT_TRUE(test::waitUntil([&] { return f.window->pos() == QPoint(410, 310); }));
    test::waitUntil([] { return false; }, 50);
    EXPECT_EQ(f.ui.画板2->geometry(), QRect(1, 1, 1, 1));

    // The timer runs out by itself (single shot, bounded wait).
    ASSERT_TRUE(test::waitUntil([&] { return !timer->isActive(); }, 3000));
    EXPECT_EQ(f.window->pos(), QPoint(410, 310));
}

// The user moves the window again within 300 ms of a snap: that move is not
// taken for the snap's own, so it snaps in turn.
TEST(EdgeSnapTest, AUserMoveRightAfterASnapIsNotLost) {
    ASSERT_TRUE(test::hasTwoScreens()) << test::kTwoScreensHint;
    test::ShellFixture f;
    f.showAt(928, 510);
    QTimer* timer = f.ui.判断时钟;
    f.shell->snapper().tick();
    ASSERT_TRUE(test::waitUntil([&] { return !timer->isActive(); }));
    test::waitUntil([] { return false; }, EdgeSnapper::kDelayMs + 100);

    f.window->move(15, 400);
    ASSERT_TRUE(test::waitUntil([&] { return timer->isActive(); }));
    f.shell->snapper().tick();
    ASSERT_TRUE(test::waitUntil([&] { return f.window->pos() == QPoint(0, 400); }));

    // At once (well within 300 ms) the user drags it near the top.
    f.window->move(600, 14);
    ASSERT_TRUE(test::waitUntil([&] { return timer->isActive(); }))
        << "the move after the snap was dropped";
    f.shell->snapper().tick();
    EXPECT_TRUE(test::waitUntil([&] { return f.window->pos() == QPoint(600, 0); }))
        << f.window->pos().x() << "," << f.window->pos().y();
}

}  // namespace
