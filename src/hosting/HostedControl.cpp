#include "hosting/HostedControl.h"

#include "controls/ComponentRegistry.h"

namespace quorvi {

HostedControl::HostedControl(QString clsid, std::shared_ptr<const ComponentRegistry> registry)
    : clsid_(std::move(clsid)), registry_(std::move(registry)) {}

// The host window is not destroyed here: it goes with its parent window.
HostedControl::~HostedControl() = default;

bool HostedControl::create(std::optional<QWidget*> parent, int left, int top, int width,
                           int height) {
    if (parent) parent_ = *parent;
    if (!parent_) return false;
    // A repeated creation replaces the earlier host rather than leaving a
    // second, unreachable control running under the parent.
    if (host_) host_->deleteLater();
    control_.reset();
    host_ = new ControlHost(clsid_, registry_.get(), parent_);
    host_->place(left, top, width, height);
    host_->show();
    control_ = host_->control();
    return control_ != nullptr;
}

void HostedControl::move(int left, int top, int width, int height) {
    if (!host_) return;
    host_->place(left, top, width, height);
    host_->update();
}

}  // namespace quorvi
