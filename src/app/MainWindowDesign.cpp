// MainWindow as designed: every unit with its kind, container, geometry,
// caption and visibility at start, in the order of the design.

#include <QPixmap>

#include "app/MainUi.h"
#include "catalogue/CategoryTables.h"
#include "platform/ui/DesignUnits.h"

namespace quorvi {

namespace {

using design::button;
using design::timer;
using design::unit;

// The icon is scaled to the button's whole size and the button is flat, so only the picture shows.
// A picture path that does not load leaves the button without an icon.
QPushButton* pictureButton(QWidget* parent, const char* name, QRect geometry, const char* picture) {
    auto* b = unit<QPushButton>(parent, name, geometry);
    const QPixmap pixmap(QString::fromUtf8(picture));
    b->setIcon(pixmap);
    b->setIconSize(geometry.size());
    b->setFlat(true);
    return b;
}

// An edit box used as a text display.
QLineEdit* display(QWidget* parent, const char* name, QRect geometry, const QString& text = {}) {
    // Read-only, without a frame and never focused, so the box shows text but can't be typed into
    // or tabbed to.
    auto* e = unit<QLineEdit>(parent, name, geometry);
    e->setReadOnly(true);
    e->setFrame(false);
    e->setFocusPolicy(Qt::NoFocus);
    e->setText(text);
    return e;
}

// A translucent label that paints no background of its own, so whatever lies beneath it stays
// visible while it still takes the mouse.
QLabel* transparentLabel(QWidget* parent, const char* name, QRect geometry, bool visible = true) {
    auto* l = unit<QLabel>(parent, name, geometry, visible);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAutoFillBackground(false);
    return l;
}

// Hidden at start; flat rows without a tree branch, selected and focused as whole rows, and never
// edited in place.
QTreeView* programmeList(QWidget* parent, const char* name, QRect geometry) {
    auto* v = unit<QTreeView>(parent, name, geometry, false);
    v->setRootIsDecorated(false);
    v->setUniformRowHeights(true);
    v->setAllColumnsShowFocus(true);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return v;
}

}  // namespace

MainUi buildMainWindowDesign(QWidget* window) {
    MainUi ui;
    ui.window = window;
    window->setObjectName(QStringLiteral("MainWindow"));
    window->setWindowTitle(kMainCaption);

    // 画板1 is hidden, so the browser inside it, larger than its 20×20 parent and placed at a
    // negative offset, never shows.
    ui.画板1 = unit<Canvas>(window, "画板1", {8, 8, 20, 20}, false);
    ui.超文本浏览框1 = unit<QWebEngineView>(ui.画板1, "超文本浏览框1", {-39, -17, 384, 128});

    // The backdrop of the video area; it is lowered to the bottom of the stacking further down.
    ui.画板2 = unit<Canvas>(window, "画板2", {208, 0, 608, 344});
    ui.画板2->setPicture(QPixmap(QStringLiteral(":/pictures/backdrop.png")));
    ui.播放器1 = unit<QWidget>(window, "播放器1", {232, 88, 128, 120});

    ui.控制_分组框 = unit<QGroupBox>(window, "控制_分组框", {205, 401, 712, 59});
    QWidget* strip = ui.控制_分组框;
    // The pause and play buttons share the geometry {7, 14, 65, 40}; the play button is created
    // later, so it lies on top of the pause button.
    ui.暂停按钮 = pictureButton(strip, "暂停按钮", {7, 14, 65, 40}, ":/pictures/pause.png");
    ui.停止按钮 = pictureButton(strip, "停止按钮", {80, 19, 30, 30}, ":/pictures/stop.png");
    ui.音量滑块条 = unit<QSlider>(strip, "音量滑块条", {149, 29, 123, 21});
    ui.音量滑块条->setOrientation(Qt::Horizontal);
    // The volume runs from 1 to 100 and starts at its maximum.
    ui.音量滑块条->setRange(1, 100);
    ui.音量滑块条->setPageStep(5);
    ui.音量滑块条->setSingleStep(1);
    ui.音量滑块条->setValue(100);
    ui.标签1 = display(strip, "标签1", {112, 19, 40, 30}, QStringLiteral("音量："));
    ui.状态标签 = display(strip, "状态标签", {274, 24, 195, 18});
    // A text too long for the label shows its beginning (the state, such as
    // "正在播放：" or "已下载:"), not its end.
    QObject::connect(ui.状态标签, &QLineEdit::textChanged, ui.状态标签,
                     [label = ui.状态标签] { label->setCursorPosition(0); });
    ui.时间标签 = display(strip, "时间标签", {597, 24, 103, 18}, QStringLiteral("00:00/00:00"));
    ui.快进滑块条 = unit<QScrollBar>(strip, "快进滑块条", {8, 3, 457, 7});
    ui.快进滑块条->setOrientation(Qt::Horizontal);
    ui.快进滑块条->setRange(1, 100);
    ui.快进滑块条->setPageStep(10);
    ui.快进滑块条->setSingleStep(5);
    ui.快进滑块条->setValue(0);  // below the range: the bar starts at its minimum
    ui.播放按钮 = pictureButton(strip, "播放按钮", {7, 14, 65, 40}, ":/pictures/play.png");
    // A transparent label placed at the status label's position (274, 24) but narrower; it is
    // raised above the other units further down.
    ui.遮掩便签 = transparentLabel(strip, "遮掩便签", {274, 24, 104, 18});

    ui.状态条1 = new PartsStatusBar(window, {92, 92, 155, -1});
    ui.状态条1->setObjectName(QStringLiteral("状态条1"));
    // A 5-pixel strip at x = 200, between the side panel (x 2 to 200) and the video area at x 208.
    ui.分割条 = button(window, "分割条", {200, -2, 5, 392}, {});
    ui.分割条->setCursor(Qt::PointingHandCursor);
    // Both version labels start hidden.
    ui.当前版本标签 = transparentLabel(window, "当前版本标签", {472, 361, 18, 20}, false);
    ui.最新版本标签 = transparentLabel(window, "最新版本标签", {497, 360, 18, 20}, false);

    ui.菜单_分组框 = unit<QGroupBox>(window, "菜单_分组框", {2, 0, 198, 547});
    QWidget* panel = ui.菜单_分组框;
    ui.分组框1 = unit<QGroupBox>(panel, "分组框1", {5, 148, 187, 302});
    ui.分组框1->setTitle(QStringLiteral("更新日志："));
    ui.日志标签 = unit<QLabel>(ui.分组框1, "日志标签", {12, 18, 162, 216});
    ui.日志标签->setWordWrap(true);
    ui.日志标签->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The three programme lists share the geometry {70, 146, 122, 317} and all start hidden.
    ui.节目列表框流媒体 = programmeList(panel, "节目列表框流媒体", {70, 146, 122, 317});
    ui.节目列表框电影 = programmeList(panel, "节目列表框电影", {70, 146, 122, 317});
    ui.按钮6 = button(panel, "按钮6", {146, 125, 46, 20}, QStringLiteral("刷新"));
    // The category lists share nearly the same place (x 7 or 8, y 125) and all start hidden.
    ui.电影节目列表框 = unit<QListWidget>(panel, "电影节目列表框", {8, 125, 61, 345}, false);
    ui.流媒体地区列表框 = unit<QListWidget>(panel, "流媒体地区列表框", {8, 125, 61, 345}, false);
    ui.节目列表框 = programmeList(panel, "节目列表框", {70, 146, 122, 317});
    ui.按钮5 = button(panel, "按钮5", {74, 125, 72, 20}, QStringLiteral("节目搜索"));
    ui.高清地区列表框 = unit<QListWidget>(panel, "高清地区列表框", {7, 125, 61, 345}, false);
    // Each category list is filled with its section's captions from the category tables.
    ui.高清地区列表框->addItems(categoryCaptions(Section::HdTv));
    ui.流媒体地区列表框->addItems(categoryCaptions(Section::StreamTv));
    ui.电影节目列表框->addItems(categoryCaptions(Section::Films));
    ui.选择框1 = unit<QCheckBox>(panel, "选择框1", {8, 8, 112, 16}, false);
    ui.选择框1->setText(QStringLiteral("高清电视"));
    ui.选择框2 = unit<QCheckBox>(panel, "选择框2", {9, 32, 87, 16}, false);
    ui.选择框2->setText(QStringLiteral("快播电影"));
    ui.选择框3 = unit<QCheckBox>(panel, "选择框3", {9, 56, 111, 16}, false);
    ui.选择框3->setText(QStringLiteral("流媒体电视"));
    // The section buttons step by 29 pixels while each is 30 tall, so neighbours overlap by one
    // pixel. They are created in the order 4, 2, 3, 1, so 按钮1 lies on top of 按钮3 and 按钮2 lies on
    // top of 按钮4.
    ui.按钮4 = button(panel, "按钮4", {6, 95, 186, 30}, QStringLiteral("◆   优酷视频播放   ◆"));
    ui.按钮2 = button(panel, "按钮2", {6, 66, 186, 30}, QStringLiteral("◆   在线电影点播   ◆"));
    ui.按钮3 = button(panel, "按钮3", {6, 37, 186, 30}, QStringLiteral("◆    流媒体电视    ◆"));
    ui.按钮1 = button(panel, "按钮1", {6, 8, 186, 30}, QStringLiteral("◆   高清网络电视   ◆"));

    // Hidden helper units with no caption: three 24×8 buttons, an address box and the host of the
    // catalogue browser.
    ui.电影枚举按钮 = button(window, "电影枚举按钮", {216, 32, 24, 8}, {}, false);
    ui.流媒体枚举按钮 = button(window, "流媒体枚举按钮", {216, 16, 24, 8}, {}, false);
    ui.高清枚举按钮 = button(window, "高清枚举按钮", {216, 0, 24, 8}, {}, false);
    ui.地址编辑框 = unit<QLineEdit>(window, "地址编辑框", {232, 16, 16, 8}, false);
    ui.WebBrowser1 = unit<QWidget>(window, "WebBrowser1", {448, 16, 16, 312}, false);
    // The cover over the video area is created after the player host and the backdrop, so it
    // starts above both.
    ui.遮掩标签 = transparentLabel(window, "遮掩标签", {208, 8, 112, 88});

    // Stacking: the backdrop at the bottom, the cover over the video area on top.
    ui.画板2->lower();
    // Raised after every other unit is made, so the video-area cover and the label over the status
    // text lie above the units created after them.
    ui.遮掩标签->raise();
    ui.遮掩便签->raise();

    ui.快播时钟 = timer(window, "快播时钟", 100);
    ui.流媒体播放时钟 = timer(window, "流媒体播放时钟", 5000, true);
    ui.流媒体实时时钟 = timer(window, "流媒体实时时钟", 1000);
    ui.流媒体缓冲时钟 = timer(window, "流媒体缓冲时钟", 600);
    ui.当前播放状态 = timer(window, "当前播放状态", 10);
    ui.实时时钟 = timer(window, "实时时钟", 1000);
    ui.判断时钟 = timer(window, "判断时钟", 300, true);
    // The FLV pollers are started by the status display while the FLV engine
    // is chosen and has something to show.
    return ui;
}

}  // namespace quorvi
