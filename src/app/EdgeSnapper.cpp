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
    // later: it belongs to the tick that is over, not to a new move.
    if (snappedTo_) {
        const bool own = window_->pos() == *snappedTo_;
        snappedTo_.reset();
        if (own) return false;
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
    if (left == frame.left() && top == frame.top()) return;
    snappedTo_ = QPoint(left, top);
    window_->move(left, top);
}

}  // namespace quorvi
