#include "app/EdgeSnapper.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace quorvi {

namespace {

// The work area of the one screen the frame lies on; nothing when it lies on
// two or more. A frame that lies on none (moved off every screen) counts as
// on the window's own screen.
std::optional<QRect> workAreaUnder(const QWidget* window, const QRect& frame) {
    std::optional<QRect> found;
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (!screen->geometry().intersects(frame)) continue;
        if (found) return std::nullopt;
        found = screen->availableGeometry();
    }
    if (!found && window->screen()) found = window->screen()->availableGeometry();
    return found;
}

}  // namespace

EdgeSnapper::EdgeSnapper(QWidget* window, QTimer* timer, QObject* parent)
    : QObject(parent), window_(window), timer_(timer) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &EdgeSnapper::tick);
}

bool EdgeSnapper::moved() {
    if (timer_->isActive()) return false;
    // The window system reports the snap's own move after the tick, possibly
    // in several steps: moves that end at the snap's target belong to the
    // tick that is over. A move elsewhere meanwhile is the user's and counts.
    if (settling_.isValid() && settling_.elapsed() < kDelayMs) {
        settledAt_ = window_->pos();
        if (lastSnap_ && settledAt_ == *lastSnap_) return false;
        settling_.invalidate();
    }
    timer_->start(kDelayMs);
    return true;
}

void EdgeSnapper::tick() {
    timer_->stop();
    const QRect frame = window_->frameGeometry();
    const std::optional<QRect> area = workAreaUnder(window_, frame);
    if (!area) {
        lastSnap_.reset();
        return;
    }
    int left = frame.left();
    int top = frame.top();
    if (left - area->left() <= kReach) left = area->left();
    if (top - area->top() <= kReach) top = area->top();
    // Left is read again after the left edge, so for a window wider than the
    // screen the right edge wins.
    const int right = area->left() + area->width();
    if (right - (left + frame.width()) <= kReach) left = right - frame.width();
    const QPoint target(left, top);
    if (target == frame.topLeft()) {
        lastSnap_.reset();
        return;
    }
    // A window system that keeps the window elsewhere than asked (a window
    // manager's constraints) is not asked again and again.
    if (lastSnap_ && *lastSnap_ == target && settledAt_ == frame.topLeft()) return;
    lastSnap_ = target;
    settledAt_ = target;
    settling_.start();
    window_->move(target);
}

}  // namespace quorvi
