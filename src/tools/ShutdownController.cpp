/*
 * Keeps the timed-shutdown window, its plan, and a separate plan and countdown for after the last
 * recording. The window is made on demand and follows that countdown while it runs. Its 录制结束后关机
 * box and afterRecording_ are kept in step both ways.
 */
#include "tools/ShutdownController.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace quorvi {

ShutdownController::ShutdownController(Services& services, ShutdownHooks hooks)
    : services_(services),
      hooks_(std::move(hooks)),
      afterRecordingCountdown_(
          std::make_unique<ShutdownCountdown>(services_, afterRecordingPlan_, hooks_)) {
    // The window may have been closed meanwhile: the failure is shown in a new one.
    QObject::connect(afterRecordingCountdown_.get(), &ShutdownCountdown::failed,
                     afterRecordingCountdown_.get(), [this](const QString& reason) {
                         open();
                         window_->follow(*afterRecordingCountdown_);
                         window_->showPowerOffFailure(reason);
                     });
}

ShutdownController::~ShutdownController() {
    // data() is null once the window has deleted itself.
    delete window_.data();
}

void ShutdownController::open() {
    if (!window_) {
        window_ = new ShutdownWindow(services_, plan_, hooks_);
        window_->ui().录制结束后关机->setChecked(afterRecording_);
        // The window is the context, so the connection ends when the window does.
        QObject::connect(window_, &ShutdownWindow::afterRecordingChanged, window_,
                         [this](bool on) { afterRecording_ = on; });
        // A window made while the after-recording countdown runs follows it at once.
        if (afterRecordingCountdown_->isRunning()) window_->follow(*afterRecordingCountdown_);
    }
    if (!window_->isVisible()) window_->show();
}

void ShutdownController::setAfterRecording(bool on) {
    afterRecording_ = on;
    if (window_) {
        // The box's signals are blocked while it is set from here.
        const QSignalBlocker quiet(window_->ui().录制结束后关机);
        window_->ui().录制结束后关机->setChecked(on);
    }
}

void ShutdownController::recordingsEnded() {
    // A request that is off, or a countdown already running, starts nothing.
    if (!afterRecording_ || afterRecordingCountdown_->isRunning()) return;
    // Asked for once: the next recordings end without a shutdown.
    setAfterRecording(false);
    afterRecordingCountdown_->start(kSecondsAfterRecording);
    open();
    window_->follow(*afterRecordingCountdown_);
    window_->raise();
}

}  // namespace quorvi
