/*
 * Drives WindowShell's window modes through ShellFixture: full screen entered from a normal or a
 * maximised window and left again, dragging by the cover units, hiding to the tray or the task
 * bar, and bringing the window back. The fixture records exit codes, system moves and engine
 * placements instead of acting on them, so the tests assert on those and on the widgets' geometry
 * and visibility. state.normalMode is 1 in normal mode and 0 in full screen, and savedWindowSize
 * holds the outer size to restore. showAt takes outer sizes, and the client is 10 × 40 smaller:
 * 928 × 510 gives 918 × 470.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include "ShellFixture.h"
#include "app/MainMenus.h"
#include "app/WindowModes.h"

using namespace quorvi;

namespace {

// These are the units that full screen hides and that leaving it shows again; the pause button is
// only shown again if it was seen before.
QList<QWidget*> hiddenInFullScreen(const MainUi& ui) {
    return {ui.菜单_分组框, ui.分割条,   ui.状态条1,  ui.控制_分组框, ui.时间标签,  ui.快进滑块条,
            ui.播放按钮,    ui.暂停按钮, ui.停止按钮, ui.标签1,       ui.音量滑块条};
}

void settle() {
    // The condition is never true, so this waits out the 50 ms timeout, which gives queued layout
    // work a chance to land before geometry is checked.
    test::waitUntil([] { return false; }, 50);
}

TEST(WindowModesTest, FullScreenFromNormalAndBack) {
    test::ShellFixture f;
    f.showAt(928, 510);
    // This folds the panel first, to show that leaving full screen brings the panel back
    // regardless.
    f.ui.分割条->click();  // folded before: the panel is visible again after full screen
    f.ui.选择框3->setChecked(true);
    f.ui.暂停按钮->hide();  // playing: only the play button was seen
    // Staying on top must survive the round trip; this is checked again after full screen is left.
    f.shell->modes().setOnTop(true);

    f.shell->commands().run(MenuCommand::FullScreen);
    EXPECT_EQ(f.state.normalMode, 0);
    // The outer size of the normal window is saved, not the client size.
    EXPECT_EQ(f.state.savedWindowSize, QSize(928, 510));
    EXPECT_TRUE(f.window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(f.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The whole screen, not its work area: desktop panels are covered too.
    EXPECT_TRUE(f.window->windowState().testFlag(Qt::WindowFullScreen));
    EXPECT_FALSE(f.window->windowState().testFlag(Qt::WindowMaximized));
    const QSize screen = f.window->screen()->geometry().size();
    ASSERT_TRUE(test::waitUntil([&] { return f.window->size() == screen; }));
    EXPECT_EQ(f.window->geometry(), f.window->screen()->geometry());
    settle();
    const QRect whole(QPoint(0, 0), screen);
    EXPECT_EQ(f.ui.遮掩标签->geometry(), whole);
    EXPECT_EQ(f.ui.播放器1->geometry(), whole);
    // No engine is playing, so both engines are parked at an empty rectangle rather than covering
    // the screen.
    EXPECT_EQ(f.flvPlaced.last(), QRect(0, 0, 0, 0));
    EXPECT_EQ(f.p2pPlaced.last(), QRect(0, 0, 0, 0));
    for (QWidget* unit : hiddenInFullScreen(f.ui))
        EXPECT_TRUE(unit->isHidden()) << unit->objectName().toStdString();
    EXPECT_FALSE(f.ui.画板2->isHidden());
    EXPECT_FALSE(f.ui.遮掩标签->isHidden());

    // Dragging the video area does nothing in full screen; the backdrop still drags.
    QTest::mousePress(f.ui.遮掩标签, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(f.ui.遮掩标签, Qt::LeftButton, {}, QPoint(5, 5));
    // A press on the cover in full screen must not reach the startMove hook.
    EXPECT_EQ(f.systemMoves, 0);

    // A double click on the video area leaves full screen.
    QTest::mouseDClick(f.ui.遮掩标签, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.state.normalMode, 1);
    EXPECT_FALSE(f.window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(f.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(f.window->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_FALSE(f.window->windowState().testFlag(Qt::WindowFullScreen));
    // Leaving full screen restores the saved outer 928 × 510, which is the client size 918 × 470.
    ASSERT_TRUE(test::waitUntil([&] { return f.window->size() == QSize(918, 470); }));
    settle();
    const QRect screenRect = f.window->screen()->geometry();
    // The window is centred by its outer size; for example, on a 1920 × 1080 screen the position
    // is ((1920 − 928) / 2, (1080 − 510) / 2) = (496, 285).
    EXPECT_EQ(f.window->pos(),
              QPoint((screenRect.width() - 928) / 2, (screenRect.height() - 510) / 2));
    EXPECT_FALSE(f.ui.菜单_分组框->isHidden());
    EXPECT_EQ(f.ui.分割条->geometry(), QRect(200, 0, 5, 460));
    // The cover and the player share the video area, which stands above the 60-high control strip
    // starting at y 390.
    EXPECT_EQ(f.ui.遮掩标签->geometry(), QRect(207, 0, 709, 390));
    EXPECT_EQ(f.ui.播放器1->geometry(), QRect(207, 0, 709, 390));
    EXPECT_EQ(f.ui.控制_分组框->geometry(), QRect(207, 390, 709, 60));
    // The seek slider is kept 16 narrower than the strip it sits in.
    EXPECT_EQ(f.ui.快进滑块条->geometry().width(), f.ui.控制_分组框->width() - 16);
    for (QWidget* unit : hiddenInFullScreen(f.ui)) {
        if (unit != f.ui.暂停按钮) {
            EXPECT_FALSE(unit->isHidden()) << unit->objectName().toStdString();
        }
    }
    // The pause button was hidden before full screen, so it stays hidden after it.
    EXPECT_TRUE(f.ui.暂停按钮->isHidden());
}

// Entering full screen from a maximised window saves no size, and leaving it goes back to
// maximised.
TEST(WindowModesTest, FullScreenFromMaximisedStaysMaximisedWithoutASavedSize) {
    test::ShellFixture f;
    f.window->showMaximized();
    ASSERT_TRUE(test::waitUntil([&] { return f.window->isVisible(); }));
    f.shell->modes().toggleFullScreen();
    EXPECT_EQ(f.state.savedWindowSize, QSize(0, 0));
    f.shell->modes().toggleFullScreen();
    EXPECT_EQ(f.state.normalMode, 1);
    EXPECT_TRUE(f.window->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_FALSE(f.window->windowState().testFlag(Qt::WindowFullScreen));
    EXPECT_FALSE(f.window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Maximised with its border back: the frame fills the screen.
    const QSize screen = f.window->screen()->availableGeometry().size();
    // When maximised with the border back, it is the frame, not the client, that equals the
    // screen's available area.
    ASSERT_TRUE(test::waitUntil([&] { return f.window->frameGeometry().size() == screen; }));
    settle();
    EXPECT_FALSE(f.ui.菜单_分组框->isHidden());
    EXPECT_FALSE(f.ui.控制_分组框->isHidden());
    // With no player in the video area the strip stands beside the panel, not under it.
    EXPECT_EQ(f.ui.控制_分组框->x(), 207);
    // Both transport buttons were seen before, both are seen after.
    EXPECT_FALSE(f.ui.播放按钮->isHidden());
    EXPECT_FALSE(f.ui.暂停按钮->isHidden());
}

// A size saved by an earlier round trip from normal mode is kept through a round trip that starts
// maximised, and it is then used to restore a centred window.
TEST(WindowModesTest, FullScreenFromMaximisedRestoresAnEarlierSavedSizeCentred) {
    test::ShellFixture f;
    f.showAt(700, 400);
    f.shell->modes().toggleFullScreen();  // saves 700 × 400
    f.shell->modes().toggleFullScreen();
    ASSERT_TRUE(test::waitUntil([&] { return f.window->size() == QSize(690, 360); }));
    f.window->showMaximized();
    ASSERT_TRUE(
        test::waitUntil([&] { return f.window->windowState().testFlag(Qt::WindowMaximized); }));
    f.shell->modes().toggleFullScreen();
    // Entering from maximised does not overwrite the saved size with the maximised size or with 0
    // × 0.
    EXPECT_EQ(f.state.savedWindowSize, QSize(700, 400));  // kept, not overwritten
    f.shell->modes().toggleFullScreen();
    EXPECT_FALSE(f.window->windowState().testFlag(Qt::WindowMaximized));
    ASSERT_TRUE(test::waitUntil([&] { return f.window->size() == QSize(690, 360); }));
    const QRect screenRect = f.window->screen()->geometry();
    EXPECT_EQ(f.window->pos(),
              QPoint((screenRect.width() - 700) / 2, (screenRect.height() - 400) / 2));
}

// With no engine playing, full screen parks both engines and the player at an empty rectangle; the
// second toggle returns the window to normal before the fixture is torn down.
TEST(WindowModesTest, FullScreenWithNoEngineParksThemAll) {
    test::ShellFixture f;
    f.showAt(928, 510);
    f.shell->modes().toggleFullScreen();
    settle();
    EXPECT_EQ(f.flvPlaced.last(), QRect(0, 0, 0, 0));
    EXPECT_EQ(f.p2pPlaced.last(), QRect(0, 0, 0, 0));
    EXPECT_EQ(f.ui.播放器1->geometry(), QRect(0, 0, 0, 0));
    f.shell->modes().toggleFullScreen();
}

// Each of the four units starts exactly one system move on a left press; the right press opens the
// context menu instead.
TEST(WindowModesTest, LeftPressDragsTheWindowByItsUnits) {
    test::ShellFixture f;
    f.showAt(928, 510);
    for (QWidget* unit :
         {static_cast<QWidget*>(f.ui.遮掩标签), static_cast<QWidget*>(f.ui.画板2),
          static_cast<QWidget*>(f.ui.状态条1), static_cast<QWidget*>(f.ui.遮掩便签)}) {
        SCOPED_TRACE(unit->objectName().toStdString());
        const int before = f.systemMoves;
        QTest::mousePress(unit, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(unit, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(f.systemMoves, before + 1);
        // Right presses do not drag.
        QTest::mousePress(unit, Qt::RightButton, {}, QPoint(2, 2));
        // This closes the menu that the right press opened, before the next unit is pressed.
        f.shell->menus().contextMenu()->hide();
        EXPECT_EQ(f.systemMoves, before + 1);
    }
    // Other units do not drag the window.
    QTest::mousePress(f.ui.按钮5, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(f.ui.按钮5, Qt::LeftButton, {}, QPoint(2, 2));
    // That is four moves in all, one per dragging unit, and none from the button.
    EXPECT_EQ(f.systemMoves, 4);
}

// "隐藏主页面" and "否" at the exit prompt go to the tray when the desktop
// has a tray host, and to the task bar (minimised) when it has none; the host
// is asked each time, as it may come and go while the program runs.
TEST(WindowModesTest, HidingGoesToTheTrayOnlyWhenTheDesktopHasATrayHost) {
    // Each case chooses whether a tray host exists and which of the two hiding paths is taken.
    struct Case {
        const char* what;
        bool trayHost;
        bool exitPrompt;  // "否" at the exit prompt, else "隐藏主页面"
    };
    const Case cases[] = {
        {"hide, tray", true, false},
        {"hide, no tray", false, false},
        {"exit prompt no, tray", true, true},
        {"exit prompt no, no tray", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ShellFixture f;
        f.showAt(928, 510);
        // This is set after the window is shown, because the host is read when the window hides,
        // not when the shell is built.
        f.trayHost = c.trayHost;
        if (c.exitPrompt) {
            f.ts.dialogs->answerMessage(MsgResult::No);
            // Answering No makes close() refuse to close; the window is then hidden rather than
            // the program exiting.
            EXPECT_FALSE(f.window->close());
        } else {
            f.shell->commands().run(MenuCommand::HideMain);
        }
        // No path here may reach the exitProgram hook.
        EXPECT_TRUE(f.exitCodes.isEmpty());
        if (c.trayHost) {
            EXPECT_FALSE(f.window->isVisible());
        } else {
            EXPECT_TRUE(f.window->isVisible());
            EXPECT_TRUE(f.window->isMinimized());
        }
        // "显示主页面" brings it back as it was, either way.
        f.shell->commands().run(MenuCommand::ShowMain);
        EXPECT_TRUE(f.window->isVisible());
        EXPECT_FALSE(f.window->isMinimized());
        // The client size after coming back is the one from before: 918 × 470.
        EXPECT_EQ(f.window->size(), QSize(918, 470));
    }
}

// Since the tray host is asked on each hide, the first hide minimises and the second, after the
// host appears, hides the window.
TEST(WindowModesTest, ATrayHostThatAppearsLaterIsUsed) {
    test::ShellFixture f;
    f.showAt(928, 510);
    f.trayHost = false;
    f.shell->modes().hideMain();
    EXPECT_TRUE(f.window->isMinimized());
    f.shell->modes().showMain();
    f.trayHost = true;
    f.shell->modes().hideMain();
    EXPECT_FALSE(f.window->isVisible());
}

TEST(WindowModesTest, BringBackShowsAHiddenOrMinimisedWindowAndRaisesIt) {
    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "hidden");
        test::ShellFixture f;
        f.showAt(928, 510);
        // Another window is made active first, so the test can observe bringBack raising and
        // activating the main window.
        QWidget other;  // the window in front
        other.show();
        other.activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &other; }));
        if (minimised)
            f.window->showMinimized();
        else
            f.window->hide();
        f.shell->modes().bringBack();
        EXPECT_TRUE(f.window->isVisible());
        EXPECT_FALSE(f.window->isMinimized());
        // Activation arrives asynchronously, so the test waits for it rather than checking at
        // once.
        EXPECT_TRUE(
            test::waitUntil([&] { return QApplication::activeWindow() == f.window.get(); }));
    }
}

}  // namespace
