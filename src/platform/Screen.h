#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace quorvi {

class Screen {
  public:
    virtual ~Screen() = default;
    virtual QSize size() const = 0;
    virtual QPoint pointerPos() const = 0;
    // A snapshot of the whole screen; null when there is nothing to capture.
    virtual QImage grabScreen() const { return {}; }
    // A snapshot of a rectangle of the screen (screen pixels); the parts of
    // the rectangle outside the screen are not captured.
    virtual QImage grabArea(const QRect& area) const { return grabScreen().copy(area); }
};

class DesktopScreen : public Screen {
  public:
    QSize size() const override;
    QPoint pointerPos() const override;
    QImage grabScreen() const override;
    QImage grabArea(const QRect& area) const override;
};

}  // namespace quorvi
