#pragma once
#include <QString>
#include <optional>

class QDialog;
class QWidget;

namespace quorvi {

enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgIcon { None, Question, Warning, Information };
enum class MsgResult { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    QString title;
    QString text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    // A system-modal box: application-modal and kept on top of every window.
    bool systemModal = false;
};

struct FileDialogRequest {
    QString title;
    // Filter as "description|pattern|description|pattern"; empty lists every file.
    QString filter;
    QString defaultExtension;  // without the dot, appended when the name has none
    QString initialFolder;
    QString fileName;     // preselected file name
    int filterIndex = 0;  // 0-based filter entry chosen at opening
};

struct InputBoxRequest {
    QString prompt;
    QString title;
    QString initialText;
};

struct FileDialogResult {
    QString path;         // full path of the chosen file
    int filterIndex = 0;  // entry the user left selected
};

// Every modal box of the program goes through this service, so that tests can
// answer them. Each call returns only when the box has been answered.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual MsgResult message(QWidget* parent, const MessageBoxRequest& request) = 0;
    // Confirmed text, or nothing when the box was cancelled.
    virtual std::optional<QString> input(QWidget* parent, const InputBoxRequest& request) = 0;
    // An input box with a "浏览…" button that opens the file dialog of
    // `browse` and puts the chosen file's path into the field. By default
    // (services without such a box) the plain input box.
    virtual std::optional<QString> inputOrFile(QWidget* parent, const InputBoxRequest& request,
                                               const FileDialogRequest& browse) {
        (void)browse;
        return input(parent, request);
    }
    virtual std::optional<FileDialogResult> openFile(QWidget* parent,
                                                     const FileDialogRequest& request) = 0;
    virtual std::optional<FileDialogResult> saveFile(QWidget* parent,
                                                     const FileDialogRequest& request) = 0;
    // Runs one of the program's own windows as a modal dialog; returns when
    // it has been closed.
    virtual void runWindow(QDialog& window);
};

// The production service on QMessageBox, QInputDialog and QFileDialog.
class QtDialogs : public Dialogs {
  public:
    MsgResult message(QWidget* parent, const MessageBoxRequest& request) override;
    std::optional<QString> input(QWidget* parent, const InputBoxRequest& request) override;
    std::optional<FileDialogResult> openFile(QWidget* parent,
                                             const FileDialogRequest& request) override;
    std::optional<FileDialogResult> saveFile(QWidget* parent,
                                             const FileDialogRequest& request) override;

    std::optional<QString> inputOrFile(QWidget* parent, const InputBoxRequest& request,
                                       const FileDialogRequest& browse) override;
};

// Turns "desc|pattern|desc|pattern" into Qt's "desc (pattern);;desc (pattern)".
QStringList qtFileFilters(const QString& filter);

}  // namespace quorvi
