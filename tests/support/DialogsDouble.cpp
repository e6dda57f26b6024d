/*
 * Stands in for the program's Dialogs: each answer call queues into one deque of variants shared
 * by all box kinds, and each box call records its request in asked_ and then takes the front
 * answer only when it holds that box's type. A front answer of another type stays in place, so
 * scripts must queue answers in the order the boxes appear. Modal windows use a separate queue of
 * actions and a list of the window names run.
 */
#include "support/DialogsDouble.h"

#include <QDialog>

namespace quorvi::test {

// The result is wrapped explicitly so the variant holds the file-dialog alternative; a missing
// path queues a cancelled file dialog.
void DialogsDouble::answerFile(std::optional<QString> path, int filterIndex) {
    if (!path) {
        answers_.push_back(std::optional<FileDialogResult>{});
        return;
    }
    answers_.push_back(std::optional<FileDialogResult>{FileDialogResult{*path, filterIndex}});
}

template <typename T>
std::optional<T> DialogsDouble::next() {
    if (answers_.empty()) return std::nullopt;
    // A front answer of another type is neither used nor removed, and the box falls back to its
    // default.
    if (!std::holds_alternative<T>(answers_.front())) return std::nullopt;
    T value = std::get<T>(answers_.front());
    answers_.pop_front();
    return value;
}

MsgResult DialogsDouble::message(QWidget*, const MessageBoxRequest& request) {
    asked_.push_back({Asked::Message, request, {}, {}});
    if (auto r = next<MsgResult>()) return *r;
    // Unscripted boxes get their negative choice: Ok for a lone Ok button, otherwise Cancel or No.
    switch (request.buttons) {
        case MsgButtons::Ok:
            return MsgResult::Ok;
        case MsgButtons::OkCancel:
            return MsgResult::Cancel;
        case MsgButtons::YesNo:
            return MsgResult::No;
    }
    return MsgResult::Cancel;
}

std::optional<QString> DialogsDouble::input(QWidget*, const InputBoxRequest& request) {
    asked_.push_back({Asked::Input, {}, request, {}});
    // r wraps an optional text, so a scripted nullopt still consumes its answer and reads as a
    // cancelled input.
    if (auto r = next<std::optional<QString>>()) return *r;
    return std::nullopt;
}

std::optional<FileDialogResult> DialogsDouble::openFile(QWidget*,
                                                        const FileDialogRequest& request) {
    asked_.push_back({Asked::OpenFile, {}, {}, request});
    if (auto r = next<std::optional<FileDialogResult>>()) return *r;
    return std::nullopt;
}

std::optional<FileDialogResult> DialogsDouble::saveFile(QWidget*,
                                                        const FileDialogRequest& request) {
    asked_.push_back({Asked::SaveFile, {}, {}, request});
    if (auto r = next<std::optional<FileDialogResult>>()) return *r;
    return std::nullopt;
}

void DialogsDouble::runWindow(QDialog& window) {
    // The window is recorded before any action, including one closed unscripted.
    windowsRun_ << window.objectName();
    if (windowActions_.empty()) {
        window.reject();
        return;
    }
    WindowAction action = std::move(windowActions_.front());
    windowActions_.pop_front();
    // An empty action uses up its turn and leaves the window as it is.
    if (action) action(window);
}

QList<MessageBoxRequest> DialogsDouble::messages() const {
    QList<MessageBoxRequest> out;
    for (const Asked& a : asked_)
        if (a.kind == Asked::Message) out << a.message;
    return out;
}

}  // namespace quorvi::test
