#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "platform/Screen.h"

namespace quorvi {

QSize DesktopScreen::size() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

QPoint DesktopScreen::pointerPos() const { return QCursor::pos(); }

}  // namespace quorvi
