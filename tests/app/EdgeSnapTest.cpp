#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/EdgeSnapper.h"

using namespace quorvi;

namespace {

constexpr int kScreenWidth = 1920;

struct SnapCase {
    const char* what;
    QSize outer;
    // Where the window's frame is moved to; the frame's expected place after
    // the tick, as a function of the frame width.
    QPoint movedTo;
    std::function<QPoint(int frameWidth)> expected;
};

TEST(EdgeSnapTest, EdgesWithin20PixelsSnapAfterTheTimer) {
    const SnapCase cases[] = {
        {"left at 15", {928, 510}, {15, 100}, [](int) { return QPoint(0, 100); }},
        {"left at -30", {928, 510}, {-30, 100}, [](int) { return QPoint(0, 100); }},
        {"top at 20", {928, 510}, {300, 20}, [](int) { return QPoint(300, 0); }},
        {"top at 25 stays", {928, 510}, {300, 25}, [](int) { return QPoint(300, 25); }},
        {"right edge 12 short",
         {928, 510},
         {0, 200},
         [](int fw) { return QPoint(kScreenWidth - fw, 200); }},
        {"wider than the screen: the right edge wins",
         {2000, 510},
         {5, 5},
         [](int fw) { return QPoint(kScreenWidth - fw, 0); }},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::ShellFixture f;
        f.state.startupScreenWidth = kScreenWidth;
        f.showAt(c.outer.width(), c.outer.height());
        QTimer* timer = f.ui.判断时钟;
        // Let the first placement's own timer run out, and a snap it made settle.
        f.shell->snapper().tick();
        ASSERT_TRUE(test::waitUntil([&] { return !timer->isActive(); }));
        test::waitUntil([] { return false; }, EdgeSnapper::kDelayMs + 100);

        const int frameWidth = f.window->frameGeometry().width();
        QPoint target = c.movedTo;
        if (QString(c.what).startsWith("right")) target.setX(kScreenWidth - frameWidth - 12);
        f.window->move(target);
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
    test::ShellFixture f;
    f.state.startupScreenWidth = kScreenWidth;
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

}  // namespace
