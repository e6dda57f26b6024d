/*
 * Paints the picture stretched over the widget, or the window background when there is no picture.
 */
#include "platform/ui/Canvas.h"

#include <QPainter>

namespace quorvi {

void Canvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (picture_.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    painter.drawPixmap(rect(), picture_);
}

}  // namespace quorvi
