/*
 * Checks the main window as built from its design, before any layout or user action: each unit's
 * parent, geometry and visibility, the caption, position, size and status-bar parts, the slider
 * ranges and steps, how the status label shows a long text, the timers and their intervals, and
 * what the section buttons show and hide. Units and timers are looked up by object name with
 * findChild, so the names in the tables must match the names the design gives. The fixture gives
 * each test fresh TestServices and GlobalState.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLineEdit>
#include <QTimer>

#include "app/MainWindow.h"
#include "support/TestServices.h"

using namespace quorvi;

namespace {

// One row per unit; the container is compared with the parent widget's objectName.
struct DesignRow {
    const char* name;
    const char* container;
    QRect geometry;
    bool visibleAtStart;
};

// Every unit with visible geometry, as the design gives it (before any layout).
const DesignRow kDesign[] = {
    {"画板1", "MainWindow", {8, 8, 20, 20}, false},
    {"超文本浏览框1", "画板1", {-39, -17, 384, 128}, true},
    {"暂停按钮", "控制_分组框", {7, 14, 65, 40}, true},
    {"停止按钮", "控制_分组框", {80, 19, 30, 30}, true},
    {"分割条", "MainWindow", {200, -2, 5, 392}, true},
    {"日志标签", "分组框1", {12, 18, 162, 216}, true},
    {"当前版本标签", "MainWindow", {472, 361, 18, 20}, false},
    {"最新版本标签", "MainWindow", {497, 360, 18, 20}, false},
    {"分组框1", "菜单_分组框", {5, 148, 187, 302}, true},
    {"节目列表框流媒体", "菜单_分组框", {70, 146, 122, 317}, false},
    {"节目列表框电影", "菜单_分组框", {70, 146, 122, 317}, false},
    {"电影枚举按钮", "MainWindow", {216, 32, 24, 8}, false},
    {"流媒体枚举按钮", "MainWindow", {216, 16, 24, 8}, false},
    {"音量滑块条", "控制_分组框", {149, 29, 123, 21}, true},
    {"按钮6", "菜单_分组框", {146, 125, 46, 20}, true},
    {"电影节目列表框", "菜单_分组框", {8, 125, 61, 345}, false},
    {"流媒体地区列表框", "菜单_分组框", {8, 125, 61, 345}, false},
    {"节目列表框", "菜单_分组框", {70, 146, 122, 317}, false},
    {"高清枚举按钮", "MainWindow", {216, 0, 24, 8}, false},
    {"地址编辑框", "MainWindow", {232, 16, 16, 8}, false},
    {"WebBrowser1", "MainWindow", {448, 16, 16, 312}, false},
    {"遮掩标签", "MainWindow", {208, 8, 112, 88}, true},
    {"按钮5", "菜单_分组框", {74, 125, 72, 20}, true},
    {"播放器1", "MainWindow", {232, 88, 128, 120}, true},
    {"控制_分组框", "MainWindow", {205, 401, 712, 59}, true},
    {"遮掩便签", "控制_分组框", {274, 24, 104, 18}, true},
    {"标签1", "控制_分组框", {112, 19, 40, 30}, true},
    {"状态标签", "控制_分组框", {274, 24, 195, 18}, true},
    {"时间标签", "控制_分组框", {597, 24, 103, 18}, true},
    {"快进滑块条", "控制_分组框", {8, 3, 457, 7}, true},
    {"播放按钮", "控制_分组框", {7, 14, 65, 40}, true},
    {"高清地区列表框", "菜单_分组框", {7, 125, 61, 345}, false},
    {"菜单_分组框", "MainWindow", {2, 0, 198, 547}, true},
    {"选择框1", "菜单_分组框", {8, 8, 112, 16}, false},
    {"选择框2", "菜单_分组框", {9, 32, 87, 16}, false},
    {"选择框3", "菜单_分组框", {9, 56, 111, 16}, false},
    {"按钮4", "菜单_分组框", {6, 95, 186, 30}, true},
    {"按钮2", "菜单_分组框", {6, 66, 186, 30}, true},
    {"按钮3", "菜单_分组框", {6, 37, 186, 30}, true},
    {"按钮1", "菜单_分组框", {6, 8, 186, 30}, true},
    {"画板2", "MainWindow", {208, 0, 608, 344}, true},
};

class MainWindowDesign : public ::testing::Test {
  protected:
    test::TestServices ts;
    GlobalState state;
};

TEST_F(MainWindowDesign, EveryUnitHasItsContainerGeometryAndVisibility) {
    // Built but not shown: the units stand where the design puts them.
    MainWindow w(ts.services, state);
    // The window is never shown, so no layout runs and raw design values apply, including negative
    // offsets such as 超文本浏览框1 at −39,−17.
    for (const DesignRow& row : kDesign) {
        SCOPED_TRACE(row.name);
        auto* unit = w.findChild<QWidget*>(QString::fromUtf8(row.name));
        // A missing unit ends the whole test, since the checks after it would dereference null.
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(unit->parentWidget(), nullptr);
        EXPECT_EQ(unit->parentWidget()->objectName(), QString::fromUtf8(row.container));
        EXPECT_EQ(unit->geometry(), row.geometry);
        // isHidden reports only an explicit hide, so it is meaningful on a window that was never
        // shown.
        EXPECT_EQ(!unit->isHidden(), row.visibleAtStart);
    }
}

TEST_F(MainWindowDesign, WindowCaptionPositionSizeAndStatusBar) {
    MainWindow w(ts.services, state);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("QUORVI网络电影电视 V1.7"));
    EXPECT_EQ(w.pos(), QPoint(50, 50));
    // 918×470 is the client size; the status bar below takes the last 20 rows, from y 450.
    EXPECT_EQ(w.size(), QSize(918, 470));
    const auto* bar = w.ui().状态条1;
    EXPECT_EQ(bar->geometry(), QRect(0, 450, 918, 20));
    ASSERT_EQ(bar->partCount(), 4);
    EXPECT_EQ(bar->partGeometry(0).width(), 92);
    EXPECT_EQ(bar->partGeometry(1).width(), 92);
    EXPECT_EQ(bar->partGeometry(2).width(), 155);
    // The last part takes what the first three leave: 918−92−92−155 = 579.
    EXPECT_EQ(bar->partGeometry(3).width(), 918 - 92 - 92 - 155);
    EXPECT_EQ(bar->partText(2), QStringLiteral("官方网站：127.0.0.1"));
}

TEST_F(MainWindowDesign, VolumeSliderAndSeekBarHaveTheirDesignedRangesAndSteps) {
    MainWindow w(ts.services, state);
    const struct {
        const char* name;
        QAbstractSlider* slider;
        // Each row gives the expected minimum, maximum, page step, single step and current value
        // of one slider.
        int minimum, maximum, pageStep, singleStep, value;
    } sliders[] = {
        {"音量滑块条", w.ui().音量滑块条, 1, 100, 5, 1, 100},
        // Designed at 0, below its range: it stands at its minimum.
        {"快进滑块条", w.ui().快进滑块条, 1, 100, 10, 5, 1},
    };
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.slider->minimum(), s.minimum);
        EXPECT_EQ(s.slider->maximum(), s.maximum);
        EXPECT_EQ(s.slider->pageStep(), s.pageStep);
        EXPECT_EQ(s.slider->singleStep(), s.singleStep);
        EXPECT_EQ(s.slider->value(), s.value);
    }
}

// The status label is narrow: a long text shows its beginning, where the
// state stands, whoever writes it.
TEST_F(MainWindowDesign, ALongStatusTextShowsItsBeginning) {
    MainWindow w(ts.services, state);
    w.show();
    QLineEdit* label = w.ui().状态标签;
    const QString name = QStringLiteral("中央电视台综合频道高清直播节目名称很长很长很长很长");
    const QString texts[] = {
        QStringLiteral("已下载:35%  ") + name,
        QStringLiteral("正在播放：") + name,
        QStringLiteral(" 正在缓冲 35%  已下载 80%") + name,
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Each text must be wider than the label, or the checks below would pass without proving
        // anything.
        ASSERT_GT(label->fontMetrics().horizontalAdvance(text), label->width());
        label->setText(text);
        EXPECT_EQ(label->text(), text);
        // A cursor at position 0 keeps the start of the text in view, because the line edit
        // scrolls only to keep its cursor visible.
        EXPECT_EQ(label->cursorPosition(), 0);
        // The text's first character is drawn at the label's left edge, not
        // scrolled out of it.
        EXPECT_LE(label->cursorPositionAt(QPoint(3, label->height() / 2)), 1);
    }
}

// No timer runs at start: the two FLV pollers start when the FLV engine is
// chosen and has something to show.
TEST_F(MainWindowDesign, TimersExistWithTheirIntervalsAndNoneRunsAtStart) {
    MainWindow w(ts.services, state);
    const struct {
        const char* name;
        int interval;
        bool running;
    } timers[] = {
        {"实时时钟", 1000, false},       {"当前播放状态", 10, false},
        {"快播时钟", 100, false},        {"流媒体播放时钟", 5000, false},
        {"流媒体实时时钟", 1000, false}, {"流媒体缓冲时钟", 600, false},
        {"判断时钟", 300, false},
    };
    for (const auto& t : timers) {
        SCOPED_TRACE(t.name);
        // All seven timers must exist under their design names and be stopped right after
        // construction.
        auto* timer = w.findChild<QTimer*>(QString::fromUtf8(t.name));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->isActive(), t.running);
        EXPECT_EQ(timer->interval(), t.interval);
    }
}

TEST_F(MainWindowDesign, SectionButtonsShowTheirListsAndHideTheChangelogForGood) {
    MainWindow w(ts.services, state);
    const MainUi& ui = w.ui();
    EXPECT_EQ(ui.按钮1->text(), QStringLiteral("◆   高清网络电视   ◆"));
    EXPECT_EQ(ui.按钮3->text(), QStringLiteral("◆    流媒体电视    ◆"));
    EXPECT_EQ(ui.按钮2->text(), QStringLiteral("◆   在线电影点播   ◆"));
    EXPECT_EQ(ui.按钮4->text(), QStringLiteral("◆   优酷视频播放   ◆"));

    // shown() returns the visible lists in this fixed order, so each expected list must follow the
    // same order.
    const QList<QWidget*> lists = {ui.高清地区列表框,   ui.节目列表框,     ui.流媒体地区列表框,
                                   ui.节目列表框流媒体, ui.电影节目列表框, ui.节目列表框电影};
    const auto shown = [&] {
        QList<QWidget*> out;
        for (QWidget* l : lists)
            if (!l->isHidden()) out << l;
        return out;
    };
    const struct {
        QPushButton* button;
        QList<QWidget*> expected;
    } presses[] = {
        {ui.按钮1, {ui.高清地区列表框, ui.节目列表框}},
        {ui.按钮3, {ui.流媒体地区列表框, ui.节目列表框流媒体}},
        {ui.按钮2, {ui.电影节目列表框, ui.节目列表框电影}},
    };
    for (const auto& p : presses) {
        // Each press shows exactly its two lists, keeps 分组框1 hidden for good and leaves all three
        // engine check boxes unticked.
        p.button->click();
        EXPECT_EQ(shown(), p.expected) << p.button->objectName().toStdString();
        EXPECT_TRUE(ui.分组框1->isHidden());
        EXPECT_FALSE(ui.选择框1->isChecked() || ui.选择框2->isChecked() || ui.选择框3->isChecked());
    }
    // The video-site button opens its window and leaves the panel as it was.
    ui.按钮4->click();
    // 按钮4 changes no list: the film lists from the last press stay shown.
    EXPECT_EQ(shown(), presses[2].expected);
    ASSERT_NE(w.videoSiteWindow(), nullptr);
    EXPECT_TRUE(w.videoSiteWindow()->isVisible());
    // The video-site window is closed so it does not outlive the window that opened it.
    w.videoSiteWindow()->close();
}

}  // namespace
