#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>

namespace quorvi {

class ScreenGrabber;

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
    // Grabs for a recording, one at a time, off the window's thread where the
    // display allows it. This one grabs with grabArea() and pointerPos() on
    // the calling thread.
    virtual std::unique_ptr<ScreenGrabber> makeGrabber() const;
};

class DesktopScreen : public Screen {
  public:
    QSize size() const override;
    QPoint pointerPos() const override;
    QImage grabScreen() const override;
    QImage grabArea(const QRect& area) const override;
    // On X11, a grabber with its own connection to the server on a worker thread.
    std::unique_ptr<ScreenGrabber> makeGrabber() const override;
};

}  // namespace quorvi
