#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"

// After Qt: Xlib's macros would clash with Qt's names.
#include <X11/Xlib.h>

namespace quorvi {

namespace {

QImage asImage(const QPixmap& pixmap) {
    if (pixmap.isNull()) return {};
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QSize DesktopScreen::size() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

QPoint DesktopScreen::pointerPos() const {
    return QCursor::pos();
}

QImage DesktopScreen::grabScreen() const {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? asImage(screen->grabWindow(0)) : QImage();
}

QImage DesktopScreen::grabArea(const QRect& area) const {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect inside = area.normalized() & QRect(QPoint(0, 0), size());
    if (!screen || inside.isEmpty()) return {};
    return asImage(screen->grabWindow(0, inside.x(), inside.y(), inside.width(), inside.height()));
}

std::unique_ptr<ScreenGrabber> DesktopScreen::makeGrabber() const {
    // Only where the window itself is on X: offscreen may hold an X
    // connection too (for GL), but its screen is not the X server's.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return Screen::makeGrabber();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!x11 || !x11->display() || !screen) return Screen::makeGrabber();
    // The server the window is on, and the screen grabWindow() grabs.
    return std::make_unique<X11ScreenGrabber>(QByteArray(DisplayString(x11->display())),
                                              screen->geometry().topLeft(), *this);
}

}  // namespace quorvi
