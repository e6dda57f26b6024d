/*
 * Places the main window's units by hand from its outer size. layout sizes the left panel and its
 * lists from the height, then the splitter, backdrop, strip, cover and strip contents. Last, it
 * moves the player whose box is ticked into the video area and parks the others at 0, 0, 0, 0. The
 * event filter runs it on every resize and on moves the snapper accepts, followed by the
 * afterLayout hook; togglePanel re-places only the video side.
 */
#include "app/WindowLayout.h"

#include <QEvent>
#include <algorithm>

#include "app/EdgeSnapper.h"
#include "platform/ui/SizeLimiter.h"
#include "playback/VideoArea.h"

namespace quorvi {

namespace {
constexpr int kStripHeight = 60;
}

void placeUnit(QWidget* unit, int left, int top, int width, int height) {
    // A null unit is skipped.
    if (unit) unit->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

WindowLayout::WindowLayout(const MainUi& ui, VideoEngines& engines, QObject* parent)
    : QObject(parent), ui_(ui), engines_(engines) {
    ui_.window->installEventFilter(this);
    connect(ui_.分割条, &QPushButton::clicked, this, &WindowLayout::togglePanel);
}

int WindowLayout::outerWidth() const {
    return ui_.window->width() + SizeLimiter::kFrameWidth;
}
int WindowLayout::outerHeight() const {
    return ui_.window->height() + SizeLimiter::kFrameHeight;
}
bool WindowLayout::panelVisible() const {
    return !ui_.菜单_分组框->isHidden();
}

QRect WindowLayout::videoArea() const {
    return ComputeVideoArea(ui_.window, ui_.菜单_分组框, ui_.分割条, ui_.控制_分组框);
}

void WindowLayout::layout() {
    const int H = outerHeight();

    // Left panel and the lists it holds, from the panel's height.
    const int panelHeight = H - 60;
    // With H = 700 the panel sits at 2, 0, is 198 wide and 640 high.
    placeUnit(ui_.菜单_分组框, 2, 0, 198, panelHeight);

    const QRect categories = ui_.高清地区列表框->geometry();
    // The category lists keep their left, top and width and end 6 px above the panel's bottom:
    // with a panel of 640 and a top of 100, they are 534 high.
    const int categoryHeight = panelHeight - categories.top() - 6;
    for (QWidget* list : {ui_.高清地区列表框, ui_.流媒体地区列表框, ui_.电影节目列表框})
        placeUnit(list, categories.left(), categories.top(), categories.width(), categoryHeight);

    const int programmeHeight = panelHeight - ui_.节目列表框->y() - 6;
    for (QWidget* list : {ui_.节目列表框, ui_.节目列表框电影, ui_.节目列表框流媒体})
        placeUnit(list, list->x(), list->y(), list->width(), programmeHeight);

    const int changelogHeight = panelHeight - ui_.分组框1->y() - 6;
    placeUnit(ui_.分组框1, ui_.分组框1->x(), ui_.分组框1->y(), ui_.分组框1->width(),
              changelogHeight);
    placeUnit(ui_.日志标签, ui_.日志标签->x(), ui_.日志标签->y(), ui_.日志标签->width(),
              changelogHeight - 20);

    // The splitter of a folded panel stands beside the strip.
    const int stripTop = H - ui_.状态条1->height() - kStripHeight - 40;
    // The splitter is placed before the cover because S is read back from the splitter's new
    // geometry; stripTop matters only when the panel is folded.
    const int stripWidth = placeVideoRegions(stripTop);
    const int S = ui_.分割条->x();
    // The cover takes the same width and height as 画板2 gets in placeVideoRegions.
    placeUnit(ui_.遮掩标签, panelVisible() ? 207 : 5, 0, outerWidth() - S - 19, H - 120);

    placeStripContents(stripWidth);
    placeEngines(videoArea());
}

void WindowLayout::togglePanel() {
    ui_.菜单_分组框->setVisible(ui_.菜单_分组框->isHidden());
    // The splitter of a panel just folded goes to the top; the cover and the
    // lists follow at the next size or position change.
    const int stripWidth = placeVideoRegions(0);
    placeStripContents(stripWidth);
    placeEngines(videoArea());
}

int WindowLayout::placeVideoRegions(int splitterTopWhenFolded) {
    const int W = outerWidth();
    const int H = outerHeight();
    const bool P = panelVisible();
    if (P)
        placeUnit(ui_.分割条, ui_.菜单_分组框->width() + 2, 0, 5, H - 50);
    else
        placeUnit(ui_.分割条, 0, splitterTopWhenFolded, 5, H - 50);
    const int S = ui_.分割条->x();
    const int X = P ? 207 : 5;
    placeUnit(ui_.画板2, X, 0, W - S - 19, H - 120);
    // With the panel shown and W = 1000, the splitter is at 198 + 2 = 200 and the strip is 1000 -
    // 200 - 19 = 781 wide. Folded, S = 0 and the strip is 985 wide.
    const int stripWidth = P ? W - S - 19 : W - S - 15;
    // The strip's top is H less the status bar's height, the strip's 60 and 40 more: with H = 700
    // and a 20 px status bar, that is 580.
    placeUnit(ui_.控制_分组框, X, H - ui_.状态条1->height() - kStripHeight - 40, stripWidth,
              kStripHeight);
    return stripWidth;
}

void WindowLayout::placeStripContents(int stripWidth) const {
    placeUnit(ui_.快进滑块条, 8, 3, stripWidth - 16, 7);
    QLineEdit* time = ui_.时间标签;
    const int timeWidth = time->width();
    // The time label keeps its width and ends 6 px before the strip's right end.
    placeUnit(time, stripWidth - timeWidth - 6, time->y(), timeWidth, time->height());
    QLineEdit* status = ui_.状态标签;
    // The status label fills from its own x up to 6 px before the time label's width is reached.
    const int statusWidth = stripWidth - status->x() - timeWidth - 6;
    placeUnit(status, status->x(), status->y(), statusWidth, status->height());
    QLabel* cover = ui_.遮掩便签;
    // The cover spans the status and time labels' widths together.
    placeUnit(cover, cover->x(), cover->y(), statusWidth + timeWidth, cover->height());
}

void WindowLayout::placeEngines(const QRect& area) const {
    // A zero rectangle parks a player out of sight without hiding it.
    static const QRect parked(0, 0, 0, 0);
    engines_.placeFlv(ui_.选择框1->isChecked() ? area : parked);
    engines_.placeP2p(ui_.选择框2->isChecked() ? area : parked);
    engines_.placeMediaPlayer(ui_.选择框3->isChecked() ? area : parked);
}

bool WindowLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_.window) {
        bool run = false;
        if (event->type() == QEvent::Resize)
            run = true;
        else if (event->type() == QEvent::Move)
            run = !snapper_ || snapper_->moved();
        if (run) {
            layout();
            if (afterLayout_) afterLayout_();
        }
    }
    // The event is always passed on, never consumed.
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvi
