/*
 * Shows the entry prompt and, on Yes, creates the recorder window over the tool's shared state if
 * none is alive, then brings it forward.
 */
#include "tools/GifRecorderTool.h"

#include "platform/Services.h"

namespace quorvi {

GifRecorderTool::GifRecorderTool(Services& services, QWidget* owner)
    : services_(services), owner_(owner) {}

GifRecorderTool::~GifRecorderTool() {
    // window_ is a QPointer and turns null once a closed window has deleted itself, so only a
    // window still alive is deleted here.
    delete window_;
}

void GifRecorderTool::open() {
    MessageBoxRequest prompt{QStringLiteral("QUORVI提醒："), kGifEntryPrompt, MsgButtons::YesNo,
                             MsgIcon::Question, true};
    if (services_.dialogs->message(owner_, prompt) != MsgResult::Yes) return;
    if (!window_) {
        window_ = new GifRecorderWindow(services_, state_);
        // The closed window deletes itself and window_ becomes null, so the next open() builds a
        // fresh window over the same state_.
        window_->setAttribute(Qt::WA_DeleteOnClose);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace quorvi
