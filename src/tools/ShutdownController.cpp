#include "tools/ShutdownController.h"

namespace quorvi {

ShutdownController::ShutdownController(Services& services, ShutdownHooks hooks)
    : services_(services), hooks_(std::move(hooks)) {}

ShutdownController::~ShutdownController() {
    delete window_.data();
}

void ShutdownController::open() {
    if (!window_) window_ = new ShutdownWindow(services_, plan_, hooks_);
    if (!window_->isVisible()) window_->show();
}

}  // namespace quorvi
