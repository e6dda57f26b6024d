#pragma once
#include <QSize>
#include <QWidget>

#include "controls/browser/PageGuards.h"

class QTimer;
class QWebEngineView;

namespace quorvi {

struct Services;
class Canvas;

// The advert that slides up into the screen's bottom-right corner at start-up
// and shows the site's advert page.
class AdWindow : public QWidget {
    Q_OBJECT
  public:
    // Outer size of the design (client area plus the notional frame).
    static constexpr int kWidth = 305;
    static constexpr int kHeight = 280;
    // Clearance above the screen's bottom edge where the window comes to rest.
    static constexpr int kBottomClearance = 40;

    explicit AdWindow(Services& services, QWidget* parent = nullptr);

    // Where the window starts for a screen of `screen` size (just below it,
    // flush right) and the top edge at which it comes to rest.
    static QPoint startPosition(QSize screen);
    static int targetTopFor(QSize screen);

    int targetTop() const { return targetTop_; }
    // One tick of the slide timer: one pixel up while below the target. The
    // timer runs only while the window is below its resting place: it stops
    // on arrival and starts again when the window is moved down there.
    void slideTick();

    Canvas* 画板1 = nullptr;
    QWebEngineView* 超文本浏览框1 = nullptr;
    QTimer* 时钟1 = nullptr;
    QTimer* 时钟2 = nullptr;

  protected:
    void moveEvent(QMoveEvent* event) override;

  private:
    void slideWhileBelowTarget();

    Services& services_;
    int targetTop_ = 0;
    NewWindowGate newWindows_;
};

}  // namespace quorvi
