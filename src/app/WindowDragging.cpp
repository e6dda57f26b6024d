/*
 * Filters mouse presses on four units of the main window. On a left press it asks startMove_ to
 * begin a system move of the window's QWindow, then passes the press on unchanged.
 */
#include "app/WindowDragging.h"

#include <QMouseEvent>
#include <QWindow>

namespace quorvi {

WindowDragging::WindowDragging(const MainUi& ui, StartMove startMove, QObject* parent)
    : QObject(parent), ui_(ui), startMove_(std::move(startMove)) {
    if (!startMove_)
        startMove_ = [](QWindow* window) { return window && window->startSystemMove(); };
    for (QWidget* unit : {static_cast<QWidget*>(ui_.遮掩标签), static_cast<QWidget*>(ui_.画板2),
                          static_cast<QWidget*>(ui_.状态条1), static_cast<QWidget*>(ui_.遮掩便签)})
        unit->installEventFilter(this);
}

bool WindowDragging::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QObject::eventFilter(watched, event);
    // While 控制_分组框 is hidden, a press on 遮掩标签 starts no move and is still not consumed.
    if (watched == ui_.遮掩标签 && ui_.控制_分组框->isHidden()) return false;
    if (watched == ui_.遮掩标签 || watched == ui_.画板2 || watched == ui_.状态条1 ||
        watched == ui_.遮掩便签)
        startMove_(ui_.window->windowHandle());
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvi
