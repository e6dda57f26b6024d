#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "platform/Screen.h"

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

}  // namespace quorvi
