#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "controls/Dispatch.h"
#include "hosting/ControlHost.h"

namespace quorvi {

class ComponentRegistry;

// The host fields and operations that FlashControl and QvodControl each
// carry: the control object, the host window and the parent window, with
// creation by CLSID and moving. Used as a member, not as a base class.
class HostedControl {
  public:
    HostedControl(QString clsid, std::shared_ptr<const ComponentRegistry> registry);
    ~HostedControl();
    HostedControl(const HostedControl&) = delete;
    HostedControl& operator=(const HostedControl&) = delete;

    // Creates the host under the given parent (stored), or under the stored
    // parent when none is given. Without any parent nothing is created and
    // the result is false. The result is true when a control was obtained.
    bool create(std::optional<QWidget*> parent, int left, int top, int width, int height);
    // Moves the host (repainting it); does nothing before creation. A size
    // of 0 × 0 parks the control: it stays alive and keeps its state.
    void move(int left, int top, int width, int height);

    QWidget* parentWindow() const { return parent_; }
    void setParentWindow(QWidget* parent) { parent_ = parent; }
    ControlHost* hostWindow() const { return host_; }
    const DispatchPtr& control() const { return control_; }
    void releaseControl() { control_.reset(); }

  private:
    QString clsid_;
    std::shared_ptr<const ComponentRegistry> registry_;
    DispatchPtr control_;
    QPointer<ControlHost> host_;
    QPointer<QWidget> parent_;
};

}  // namespace quorvi
