/*
 * Routes the right-button mouse events of covered widgets through one application-wide event
 * filter. The filter swallows those events and reports presses to the callback stored for the
 * widget that received them. install registers a widget and all of its current descendants. Each
 * record removes itself when its widget is destroyed.
 */
#include "playback/RightClickSuppression.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace quorvi {

RightClickSuppression& RightClickSuppression::instance() {
    // Created on the first install and parented to the application object.
    static auto* registry = new RightClickSuppression(QCoreApplication::instance());
    return *registry;
}

void RightClickSuppression::install(QWidget* window, RightClickCallback callback) {
    if (window) instance().cover(window, callback);
}

void RightClickSuppression::cover(QWidget* window, const RightClickCallback& callback) {
    if (!records_.contains(window)) {
        records_.insert(window, callback);
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this,
                [this](QObject* gone) { records_.remove(gone); });
    }
    // Recurses even into a window that is already covered, so children it has gained since the
    // last install are picked up. Children added after that stay uncovered.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        cover(child, callback);
}

bool RightClickSuppression::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton) return false;
    if (type == QEvent::MouseButtonPress) {
        // For an unrecorded object, value() gives an empty callback, which the check below skips.
        const RightClickCallback callback = records_.value(watched);
        const QPoint at = mouse->position().toPoint();
        // Both coordinates keep only their low 16 bits: x = -3 becomes 65533.
        if (callback) callback(at.x() & 0xFFFF, at.y() & 0xFFFF, 0);
    }
    return true;
}

}  // namespace quorvi
