// Edge snapping on a desktop of one screen (the offscreen platform's own).

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cstdlib>

#include "ShellFixture.h"
#include "app/EdgeSnapper.h"

using namespace quorvi;

namespace {

// A window wider than the screen: the left edge snaps first, then the right
// edge wins.
TEST(EdgeSnapOneScreenTest, AWindowWiderThanTheScreenSnapsToItsRightEdge) {
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    test::ShellFixture f;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    f.showAt(screen.width() + 100, 400);
    QTimer* timer = f.ui.判断时钟;
    f.shell->snapper().tick();
    ASSERT_TRUE(test::waitUntil([&] { return !timer->isActive(); }));
    test::waitUntil([] { return false; }, EdgeSnapper::kDelayMs + 100);

    f.window->move(5, 5);
    ASSERT_TRUE(test::waitUntil([&] { return timer->isActive(); }));
    f.shell->snapper().tick();
    const int frameWidth = f.window->frameGeometry().width();
    const int want = screen.right() + 1 - frameWidth;
    // (The offscreen window system may shift a window hanging off the
    // screen's left edge by its 2-pixel frame.)
    EXPECT_TRUE(test::waitUntil([&] {
        return f.window->pos().y() == 0 && std::abs(f.window->pos().x() - want) <= 2;
    })) << f.window->pos().x()
        << "," << f.window->pos().y();
}

}  // namespace
