#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

#include "controls/Dispatch.h"

namespace quorvi {

class ComponentRegistry;

// A plain child window that hosts one control named by its CLSID: on
// creation it instantiates the component registered for that CLSID, keeps
// the component's widget filling its whole area, and hands back the
// component's by-name interface. When nothing answers the CLSID the host
// stays empty (and shows nothing of its own) and control() is empty.
class ControlHost : public QWidget {
    Q_OBJECT
  public:
    ControlHost(const QString& clsid, const ComponentRegistry* registry, QWidget* parent);

    // The CLSID this host was created with (also its window title).
    QString clsid() const { return windowTitle(); }
    // The hosted control's interface; empty when no control was created.
    DispatchPtr control() const { return control_; }
    // The widget that shows the control; null when there is none.
    QWidget* controlWidget() const { return controlWidget_; }

    // Places the host (a negative size counts as 0) and fits the control to
    // it at once, also while the window is not shown yet.
    void place(int left, int top, int width, int height);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    DispatchPtr control_;
    QPointer<QWidget> controlWidget_;
};

}  // namespace quorvi
