/*
 * A watcher parented to the window runs the callback once, on a later turn of the event loop. It
 * fires after the first paint or after the fallback timer, whichever comes first. It then deletes
 * itself.
 */
#include "app/FirstShow.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace quorvi {

namespace {

class FirstPaintWatch : public QObject {
  public:
    FirstPaintWatch(QWidget* window, std::function<void()> then)
        : QObject(window), window_(window), then_(std::move(then)) {
        window->installEventFilter(this);
        // Fallback for a window that never paints.
        QTimer::singleShot(kFirstShowFallbackMs, this, [this] { run(); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The paint is under way: what follows runs once it is done.
        if (watched == window_ && event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { run(); });
        // The paint itself goes ahead untouched.
        return false;
    }

  private:
    void run() {
        // Both the paint and the fallback reach this point; only the first one runs the callback.
        if (done_) return;
        done_ = true;
        window_->removeEventFilter(this);
        // The callback is moved out before deletion is scheduled, and then runs.
        auto then = std::move(then_);
        deleteLater();
        then();
    }

    QWidget* window_;
    std::function<void()> then_;
    bool done_ = false;
};

}  // namespace

void afterFirstPaint(QWidget* window, std::function<void()> then) {
    new FirstPaintWatch(window, std::move(then));
}

}  // namespace quorvi
