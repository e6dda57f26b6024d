/*
 * Checks the geometries the window layout gives the main window's units: nine units for several
 * outer sizes with the side panel shown or folded, the panel's lists, the player units for each
 * ticked engine, and panel folding from the splitter button and the programme-list command.
 * placed() gathers the nine rectangles into one record and expectPlaced compares them field by
 * field, so a failure names the unit. Each case builds a fresh ShellFixture, shows it at an outer
 * size, may fold the panel by clicking 分割条, and may resize. The last test builds a MainWindow
 * directly and shows it before startUp.
 */
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/MainWindow.h"
#include "app/WindowLayout.h"

using namespace quorvi;

namespace {

// Geometry of the units the layout places, as one comparable record.
struct Placed {
    // The field order must match placed()'s initializer, which fills the fields by position.
    QRect panel, splitter, backdrop, cover, strip, seek, time, status, statusCover;
};

Placed placed(const MainUi& ui) {
    return {ui.菜单_分组框->geometry(), ui.分割条->geometry(),      ui.画板2->geometry(),
            ui.遮掩标签->geometry(),    ui.控制_分组框->geometry(), ui.快进滑块条->geometry(),
            ui.时间标签->geometry(),    ui.状态标签->geometry(),    ui.遮掩便签->geometry()};
}

void expectPlaced(const Placed& got, const Placed& want) {
    EXPECT_EQ(got.panel, want.panel);
    EXPECT_EQ(got.splitter, want.splitter);
    EXPECT_EQ(got.backdrop, want.backdrop);
    EXPECT_EQ(got.cover, want.cover);
    EXPECT_EQ(got.strip, want.strip);
    EXPECT_EQ(got.seek, want.seek);
    EXPECT_EQ(got.time, want.time);
    EXPECT_EQ(got.status, want.status);
    EXPECT_EQ(got.statusCover, want.statusCover);
}

struct Case {
    const char* what;
    // A default QSize is invalid, which is how a case asks for the panel never to be folded.
    QSize before;  // outer size when the panel is folded (empty: never folded)
    QSize outer;   // outer size W × H laid out last
    Placed want;
};

// Status bar 20 high. With the panel: S = 200, video W − 219; folded: S = 0, video W − 19.
const Case kCases[] = {
    {"design size, panel shown",
     {},
     {928, 510},
     {{2, 0, 198, 450},
      {200, 0, 5, 460},
      {207, 0, 709, 390},
      {207, 0, 709, 390},
      {207, 390, 709, 60},
      {8, 3, 693, 7},
      {600, 24, 103, 18},
      {274, 24, 326, 18},
      {274, 24, 429, 18}}},
    {"design size, panel folded by the toggle (cover stays)",
     {928, 510},
     {928, 510},
     {{2, 0, 198, 450},
      {0, 0, 5, 460},
      {5, 0, 909, 390},
      {207, 0, 709, 390},
      {5, 390, 913, 60},
      {8, 3, 897, 7},
      {804, 24, 103, 18},
      {274, 24, 530, 18},
      {274, 24, 633, 18}}},
    {"resized after folding: splitter beside the strip",
     {928, 510},
     {1000, 600},
     {{2, 0, 198, 540},
      {0, 480, 5, 550},
      {5, 0, 981, 480},
      {5, 0, 981, 480},
      {5, 480, 985, 60},
      {8, 3, 969, 7},
      {876, 24, 103, 18},
      {274, 24, 602, 18},
      {274, 24, 705, 18}}},
    {"minimum size: status texts narrower than nothing are shown as 0",
     {},
     {490, 300},
     {{2, 0, 198, 240},
      {200, 0, 5, 250},
      {207, 0, 271, 180},
      {207, 0, 271, 180},
      {207, 180, 271, 60},
      {8, 3, 255, 7},
      {162, 24, 103, 18},
      {274, 24, 0, 18},
      {274, 24, 0, 18}}},
};

// For 928×510 the client is 918×470; less 20 for the status bar leaves 450, and less the 60-high
// strip leaves a video height of 390. The video width is 928−219 = 709 with the panel and 928−19 =
// 909 when folded.
TEST(LayoutTest, SizesGiveTheDesignedRegions) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        test::ShellFixture f;
        // Folding cases click the splitter at the earlier size and resize only when the final size
        // differs, so folding followed by a resize is covered.
        if (c.before.isValid()) {
            f.showAt(c.before.width(), c.before.height());
            f.ui.分割条->click();
            EXPECT_TRUE(f.ui.菜单_分组框->isHidden());
            if (c.outer != c.before) f.resizeOuter(c.outer.width(), c.outer.height());
        } else {
            f.showAt(c.outer.width(), c.outer.height());
        }
        // The client size is the outer size less 10×40; waiting for it lets the layout from the
        // last resize settle before the rectangles are read.
        ASSERT_TRUE(test::waitUntil([&] { return f.window->size() == c.outer - QSize(10, 40); }));
        expectPlaced(placed(f.ui), c.want);
        // The time label always ends 6 pixels before the strip's right edge.
        EXPECT_EQ(f.ui.时间标签->geometry().right() + 1, f.ui.控制_分组框->width() - 6);
    }
}

TEST(LayoutTest, PanelListsFollowThePanelHeight) {
    test::ShellFixture f;
    f.showAt(928, 510);
    const MainUi& ui = f.ui;
    // The heights follow the outer height: 510−191 = 319 for the HD list, 510−212 = 298 for the
    // programme lists, 510−214 = 296 for 分组框1, and 20 less (276) for 日志标签.
    EXPECT_EQ(ui.高清地区列表框->geometry(), QRect(7, 125, 61, 510 - 191));
    // The other two category lists take the HD list's place exactly (left 7, not 8).
    EXPECT_EQ(ui.流媒体地区列表框->geometry(), ui.高清地区列表框->geometry());
    EXPECT_EQ(ui.电影节目列表框->geometry(), ui.高清地区列表框->geometry());
    for (QWidget* list :
         {static_cast<QWidget*>(ui.节目列表框), static_cast<QWidget*>(ui.节目列表框电影),
          static_cast<QWidget*>(ui.节目列表框流媒体)})
        EXPECT_EQ(list->geometry(), QRect(70, 146, 122, 510 - 212))
            << list->objectName().toStdString();
    EXPECT_EQ(ui.分组框1->geometry(), QRect(5, 148, 187, 510 - 214));
    EXPECT_EQ(ui.日志标签->geometry(), QRect(12, 18, 162, 510 - 214 - 20));
}

// The fixture records each FLV and P2P placement, so the last record is where that engine stands
// now; parked means the rectangle 0,0,0,0.
TEST(LayoutTest, EnginesFollowTheIndicator) {
    test::ShellFixture f;
    f.showAt(928, 510);
    const QRect parked(0, 0, 0, 0);
    const QRect video(207, 0, 709, 390);
    // Nothing ticked: every player parked, the backdrop fills the video area.
    EXPECT_EQ(f.flvPlaced.last(), parked);
    EXPECT_EQ(f.p2pPlaced.last(), parked);
    EXPECT_EQ(f.ui.播放器1->geometry(), parked);
    EXPECT_EQ(f.ui.画板2->geometry(), video);

    f.ui.选择框3->setChecked(true);
    // At 1028×610 the video area is 1028−219 = 809 wide and 610−40−20−60 = 490 high, and it goes
    // to 播放器1 because 选择框3 is ticked.
    f.resizeOuter(1028, 610);
    ASSERT_TRUE(test::waitUntil([&] { return f.window->width() == 1018; }));
    EXPECT_EQ(f.ui.播放器1->geometry(), QRect(207, 0, 809, 490));
    EXPECT_EQ(f.flvPlaced.last(), parked);
    EXPECT_EQ(f.p2pPlaced.last(), parked);

    f.ui.选择框3->setChecked(false);
    f.ui.选择框1->setChecked(true);
    // The record is cleared so that the non-empty check below proves that the toggle itself placed
    // the FLV engine.
    f.flvPlaced.clear();
    f.ui.分割条->click();  // the toggle places the engines too
    ASSERT_FALSE(f.flvPlaced.isEmpty());
    // Folded, the FLV engine starts at x 5 and is 1028−19 = 1009 wide.
    EXPECT_EQ(f.flvPlaced.last(), QRect(5, 0, 1009, 490));
    EXPECT_EQ(f.p2pPlaced.last(), parked);
    EXPECT_EQ(f.ui.播放器1->geometry(), parked);

    f.ui.分割条->click();  // and back
    EXPECT_FALSE(f.ui.菜单_分组框->isHidden());
    // Unfolded again, the splitter is 560 high, 10 more than the 550 above the status bar, as 460
    // is at the design size.
    EXPECT_EQ(f.ui.分割条->geometry(), QRect(200, 0, 5, 560));
    EXPECT_EQ(f.flvPlaced.last(), QRect(207, 0, 809, 490));
}

TEST(LayoutTest, ProgrammeListMenuItemTogglesThePanel) {
    test::ShellFixture f;
    f.showAt(928, 510);
    // The command folds the panel just as a splitter click does, widening 画板2 to 909 from x 5; a
    // second run unfolds it.
    f.shell->commands().run(MenuCommand::ProgrammeList);
    EXPECT_TRUE(f.ui.菜单_分组框->isHidden());
    EXPECT_EQ(f.ui.画板2->geometry(), QRect(5, 0, 909, 390));
    f.shell->commands().run(MenuCommand::ProgrammeList);
    EXPECT_FALSE(f.ui.菜单_分组框->isHidden());
    EXPECT_EQ(f.ui.画板2->geometry(), QRect(207, 0, 709, 390));
}

}  // namespace

namespace {

// MainWindow is shown before its start-up sequence has set the normal-mode
// flag: the layout is the normal one and the cover leaves the panel free.
TEST(LayoutTest, WindowShownBeforeStartUpIsLaidOutNormally) {
    // No fixture: the window gets a default GlobalState and is shown without its start-up sequence
    // having run.
    test::TestServices ts;
    GlobalState state;
    MainWindow w(ts.services, state);
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return w.isVisible(); }));
    EXPECT_EQ(w.ui().遮掩标签->geometry(), QRect(207, 0, 709, 390));
    EXPECT_EQ(w.ui().画板2->geometry(), QRect(207, 0, 709, 390));
    // startUp run afterwards leaves the cover where the first layout put it.
    w.startUp();
    EXPECT_EQ(w.ui().遮掩标签->geometry(), QRect(207, 0, 709, 390));
}

}  // namespace
