#pragma once
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <variant>

#include "platform/Dialogs.h"

namespace quorvi::test {

// Answers the program's boxes from a script and records what was asked.
// An unscripted box is answered with its negative choice (No, Cancel, or a
// cancelled input or file dialog) and still recorded.
class DialogsDouble : public Dialogs {
  public:
    struct Asked {
        enum Kind { Message, Input, OpenFile, SaveFile } kind;
        MessageBoxRequest message;
        InputBoxRequest input;
        FileDialogRequest file;
    };
    using Answer = std::variant<MsgResult, std::optional<QString>, std::optional<FileDialogResult>>;

    void answerMessage(MsgResult r) { answers_.push_back(r); }
    void answerInput(std::optional<QString> text) { answers_.push_back(std::move(text)); }
    void answerFile(std::optional<QString> path, int filterIndex = 0);

    MsgResult message(QWidget* parent, const MessageBoxRequest& request) override;
    std::optional<QString> input(QWidget* parent, const InputBoxRequest& request) override;
    std::optional<FileDialogResult> openFile(QWidget* parent,
                                             const FileDialogRequest& request) override;
    std::optional<FileDialogResult> saveFile(QWidget* parent,
                                             const FileDialogRequest& request) override;

    // Program windows run modally: each is recorded by its object name and
    // handed to the next scripted action (which may click its buttons); an
    // unscripted one is closed as by its title bar.
    using WindowAction = std::function<void(QDialog&)>;
    void answerWindow(WindowAction action) { windowActions_.push_back(std::move(action)); }
    void runWindow(QDialog& window) override;
    const QStringList& windowsRun() const { return windowsRun_; }

    const QList<Asked>& asked() const { return asked_; }
    QList<MessageBoxRequest> messages() const;
    void clear() {
        asked_.clear();
        answers_.clear();
        windowActions_.clear();
        windowsRun_.clear();
    }
    int unansweredCount() const { return static_cast<int>(answers_.size()); }

  private:
    template <typename T>
    std::optional<T> next();
    std::deque<Answer> answers_;
    QList<Asked> asked_;
    std::deque<WindowAction> windowActions_;
    QStringList windowsRun_;
};

}  // namespace quorvi::test
