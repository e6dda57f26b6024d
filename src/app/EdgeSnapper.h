#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <optional>

class QTimer;
class QWidget;

namespace quorvi {

// Shortly after MainWindow has been moved, it jumps flush to the left, top or
// right edge of the screen it is on when that edge is within 20 pixels (the
// screen's work area, so a desktop panel's edge counts). A window that spans
// two screens stays where the user put it. The one-shot timer `判断时钟`
// (300 ms) is armed by the first move; moves that arrive while it runs, and
// the snap's own moves, neither re-arm it nor lay out.
class EdgeSnapper : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDelayMs = 300;
    static constexpr int kReach = 20;

    EdgeSnapper(QWidget* window, QTimer* timer, QObject* parent = nullptr);

    // The window's position changed: true when the layout rule is to run.
    bool moved();
    // The timer's tick: snaps the edges and stops the timer.
    void tick();

  private:
    QWidget* window_;
    QTimer* timer_;
    // Since the last snap; moves reported within kDelayMs that end where the
    // snap put the window are its own.
    QElapsedTimer settling_;
    // The last snap's target and where the window system left the window.
    std::optional<QPoint> lastSnap_;
    QPoint settledAt_;
};

}  // namespace quorvi
