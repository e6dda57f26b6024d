/*
 * Creates the registry's component for a CLSID inside this widget and keeps the component's widget
 * sized to the host's full area, both when placed and on every resize.
 */
#include "hosting/ControlHost.h"

#include "controls/ComponentRegistry.h"

namespace quorvi {

ControlHost::ControlHost(const QString& clsid, const ComponentRegistry* registry, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ControlHost"));
    setWindowTitle(clsid);
    // Without a registry, the host stays empty and control_ stays null.
    if (!registry) return;
    ComponentInstance instance = registry->create(clsid, this);
    control_ = std::move(instance.dispatch);
    if (instance.widget) {
        // Reparenting clips the component's widget to the host and makes Qt destroy it together
        // with the host.
        if (instance.widget->parentWidget() != this) instance.widget->setParent(this);
        controlWidget_ = instance.widget;
        controlWidget_->setGeometry(rect());
        controlWidget_->show();
    }
}

void ControlHost::place(int left, int top, int width, int height) {
    setGeometry(left, top, qMax(0, width), qMax(0, height));
    // The control is refitted here directly, without waiting for a resizeEvent.
    if (controlWidget_) controlWidget_->setGeometry(rect());
}

void ControlHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (controlWidget_) controlWidget_->setGeometry(rect());
}

}  // namespace quorvi
