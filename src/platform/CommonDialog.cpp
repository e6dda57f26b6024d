/*
 * Wraps the Dialogs service as one reusable file dialog whose settings carry over from one use to
 * the next.
 */
#include "platform/CommonDialog.h"

namespace quorvi {

bool CommonDialog::openFile(QWidget* parent) {
    return run(parent, false);
}
bool CommonDialog::saveFile(QWidget* parent) {
    return run(parent, true);
}

bool CommonDialog::run(QWidget* parent, bool save) {
    FileDialogRequest request;
    request.filter = filter_;
    request.defaultExtension = defaultExtension_;
    request.initialFolder = initialFolder_;
    request.fileName = fileName_;
    request.filterIndex = filterIndex_;
    const auto result =
        save ? dialogs_.saveFile(parent, request) : dialogs_.openFile(parent, request);
    // A cancel leaves fileName_ and filterIndex_ unchanged. A choice stores its path and filter,
    // and the next use starts from them.
    if (!result) return false;
    fileName_ = result->path;
    filterIndex_ = result->filterIndex;
    return true;
}

}  // namespace quorvi
