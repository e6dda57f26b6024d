#include "app/EdgeSnapper.h"

#include <QTimer>
#include <QWidget>

namespace quorvi {

EdgeSnapper::EdgeSnapper(QWidget* window, QTimer* timer, std::function<int()> screenWidth,
                         QObject* parent)
    : QObject(parent), window_(window), timer_(timer), screenWidth_(std::move(screenWidth)) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &EdgeSnapper::tick);
}

bool EdgeSnapper::moved() {
    if (timer_->isActive()) return false;
    // The window system reports the snap's own move after the tick, possibly
    // in several steps: those moves belong to the tick that is over.
    if (settling_.isValid() && settling_.elapsed() < kDelayMs) {
        settledAt_ = window_->pos();
        return false;
    }
    timer_->start(kDelayMs);
    return true;
}

void EdgeSnapper::tick() {
    timer_->stop();
    const QRect frame = window_->frameGeometry();
    int left = frame.left();
    int top = frame.top();
    if (left <= kReach) left = 0;
    if (top <= kReach) top = 0;
    const int screenWidth = screenWidth_ ? screenWidth_() : 0;
    if (screenWidth > 0 && screenWidth - (left + frame.width()) <= kReach)
        left = screenWidth - frame.width();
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
