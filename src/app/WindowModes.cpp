#include "app/WindowModes.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "app/WindowLayout.h"
#include "platform/ui/SizeLimiter.h"

namespace quorvi {

namespace {

// The screen that holds most of the window (the window's own screen when it
// lies on none).
QScreen* screenOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best ? best : window->screen();
}

}  // namespace

WindowModes::WindowModes(const MainUi& ui, GlobalState& state, WindowLayout& layout,
                         QAction* onTopItem, QAction* notOnTopItem,
                         std::function<bool()> trayHostAvailable, QObject* parent)
    : QObject(parent),
      ui_(ui),
      trayHostAvailable_(std::move(trayHostAvailable)),
      state_(state),
      layout_(layout),
      onTopItem_(onTopItem),
      notOnTopItem_(notOnTopItem) {
    ui_.遮掩标签->installEventFilter(this);
}

void WindowModes::showMain() {
    QWidget* w = ui_.window;
    // A window minimised in place of hiding comes back as a hidden one would.
    if (minimisedForTray_ && w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    minimisedForTray_ = false;
    w->setVisible(true);
}

void WindowModes::hideMain() {
    QWidget* w = ui_.window;
    // Without a tray host a hidden window could not be reached again: it
    // goes to the task bar instead. The host may come and go while the
    // program runs, so it is asked each time.
    if (trayHostAvailable_ && !trayHostAvailable_()) {
        minimisedForTray_ = true;
        w->setVisible(true);
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
        return;
    }
    w->setVisible(false);
}

void WindowModes::bringBack() {
    QWidget* w = ui_.window;
    minimisedForTray_ = false;
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->setVisible(true);
    w->raise();
    w->activateWindow();
}

void WindowModes::setWindowFlag(Qt::WindowType flag, bool on) {
    QWidget* w = ui_.window;
    if (w->windowFlags().testFlag(flag) == on) return;
    const bool wasVisible = w->isVisible();
    w->setWindowFlag(flag, on);  // hides a visible window
    if (wasVisible) w->setVisible(true);
}

void WindowModes::setOnTop(bool onTop) {
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (onTopItem_) onTopItem_->setChecked(onTop);
    if (notOnTopItem_) notOnTopItem_->setChecked(!onTop);
}

bool WindowModes::onTop() const {
    return ui_.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void WindowModes::toggleFullScreen() {
    if (state_.normalMode == 1)
        enterFullScreen();
    else
        leaveFullScreen();
}

void WindowModes::enterFullScreen() {
    QWidget* w = ui_.window;
    if (!w->windowState().testFlag(Qt::WindowMaximized))
        state_.savedWindowSize = QSize(layout_.outerWidth(), layout_.outerHeight());
    // Maximised or not, as it comes back when no size was saved.
    stateBefore_ = w->windowState() & Qt::WindowMaximized;

    // The screen the window is on now, found before the border changes.
    QScreen* screen = screenOf(w);
    setWindowFlag(Qt::FramelessWindowHint, true);
    // The whole screen, panels included, on that screen. Its area first, for
    // a window system without a window manager to make it full screen.
    if (screen && w->windowHandle()) {
        w->windowHandle()->setScreen(screen);
        w->setGeometry(screen->geometry());
    }
    w->setWindowState((w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) |
                      Qt::WindowFullScreen);

    playShown_ = !ui_.播放按钮->isHidden();
    pauseShown_ = !ui_.暂停按钮->isHidden();
    placeFullScreen();
    for (QWidget* unit :
         {static_cast<QWidget*>(ui_.菜单_分组框), static_cast<QWidget*>(ui_.分割条),
          static_cast<QWidget*>(ui_.状态条1), static_cast<QWidget*>(ui_.控制_分组框),
          static_cast<QWidget*>(ui_.时间标签), static_cast<QWidget*>(ui_.快进滑块条),
          static_cast<QWidget*>(ui_.播放按钮), static_cast<QWidget*>(ui_.暂停按钮),
          static_cast<QWidget*>(ui_.停止按钮), static_cast<QWidget*>(ui_.标签1),
          static_cast<QWidget*>(ui_.音量滑块条)})
        unit->setVisible(false);
    placedFullScreen_ = true;
    state_.normalMode = 0;
}

void WindowModes::placeFullScreen() {
    // The whole window, which now covers the screen; the players in the order
    // P2P, FLV, media player.
    const QRect whole(0, 0, ui_.window->width(), ui_.window->height());
    placeUnit(ui_.遮掩标签, 0, 0, whole.width(), whole.height());
    ui_.遮掩标签->raise();
    const QRect parked(0, 0, 0, 0);
    layout_.engines().placeP2p(ui_.选择框2->isChecked() ? whole : parked);
    layout_.engines().placeFlv(ui_.选择框1->isChecked() ? whole : parked);
    layout_.engines().placeMediaPlayer(ui_.选择框3->isChecked() ? whole : parked);
}

void WindowModes::keepFullScreenPlacement() {
    // Only after entering: the flag also reads 0 before start-up has set it.
    if (placedFullScreen_) placeFullScreen();
}

void WindowModes::leaveFullScreen() {
    QWidget* w = ui_.window;
    const QSize saved = state_.savedWindowSize;
    QScreen* screen = screenOf(w);
    if (saved.width() != 0 && saved.height() != 0) {
        w->setWindowState(w->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        w->resize(saved.width() - SizeLimiter::kFrameWidth,
                  saved.height() - SizeLimiter::kFrameHeight);
        // Centred on the screen it was full screen on.
        if (screen) {
            const QRect s = screen->geometry();
            w->move(s.x() + (s.width() - saved.width()) / 2,
                    s.y() + (s.height() - saved.height()) / 2);
        }
    } else {
        // No size saved: back to the state it had (maximised) on its screen.
        w->setWindowState((w->windowState() & ~Qt::WindowFullScreen) | stateBefore_);
    }
    placedFullScreen_ = false;
    setWindowFlag(Qt::FramelessWindowHint, false);
    // Size changes from here on lay the window out as in normal mode; the
    // steps below set the final placement.
    state_.normalMode = 1;

    for (QWidget* unit :
         {static_cast<QWidget*>(ui_.菜单_分组框), static_cast<QWidget*>(ui_.分割条),
          static_cast<QWidget*>(ui_.状态条1), static_cast<QWidget*>(ui_.控制_分组框)})
        unit->setVisible(true);

    const int W = layout_.outerWidth();
    const int H = layout_.outerHeight();
    const int panelWidth = ui_.菜单_分组框->width();
    placeUnit(ui_.分割条, panelWidth + 2, 0, 5, H - 50);
    const int S = ui_.分割条->x();
    const int stripHeight = ui_.控制_分组框->height();
    placeUnit(ui_.遮掩标签, 207, 0, W - S - 19, H - 60 - stripHeight);
    const QRect area = ui_.遮掩标签->geometry();
    const auto placeStrip = [&] {
        placeUnit(ui_.控制_分组框, panelWidth + 7, H - ui_.状态条1->height() - stripHeight - 40,
                  W - S - 15, stripHeight);
        placeUnit(ui_.快进滑块条, 8, 3, ui_.控制_分组框->width() - 16, 7);
    };
    if (ui_.选择框2->isChecked()) {
        layout_.engines().placeP2p(area);
        placeStrip();
    }
    if (ui_.选择框1->isChecked()) {
        layout_.engines().placeFlv(area);
        placeStrip();
    }
    if (ui_.选择框3->isChecked()) {
        layout_.engines().placeMediaPlayer(area);
        placeStrip();
    }

    for (QWidget* unit :
         {static_cast<QWidget*>(ui_.时间标签), static_cast<QWidget*>(ui_.快进滑块条),
          static_cast<QWidget*>(ui_.停止按钮), static_cast<QWidget*>(ui_.标签1),
          static_cast<QWidget*>(ui_.音量滑块条)})
        unit->setVisible(true);
    ui_.播放按钮->setVisible(playShown_);
    ui_.暂停按钮->setVisible(pauseShown_);
    // The size changes above laid the window out while the panel was still
    // hidden, which leaves the strip under the panel when no player is in
    // the video area; lay it out once more for the panel now shown.
    layout_.layout();
}

bool WindowModes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_.遮掩标签 && event->type() == QEvent::MouseButtonDblClick) {
        toggleFullScreen();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvi
