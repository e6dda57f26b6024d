/*
 * Catches MainWindow's close event and asks instead. "是" ends the P2P player's processes, opens
 * the site and ends the program. Any other answer puts the window away. ask is guarded against a
 * second box, and exitNow also serves direct quit requests.
 */
#include "app/ExitPrompt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

namespace quorvi {

ExitPrompt::ExitPrompt(QWidget* window, Services& services, ExitProgram exitProgram,
                       QObject* parent)
    : QObject(parent), window_(window), services_(services), exitProgram_(std::move(exitProgram)) {
    // Without an exit function, the event loop is ended with the code.
    if (!exitProgram_) exitProgram_ = [](int code) { QCoreApplication::exit(code); };
    window_->installEventFilter(this);
}

QString ExitPrompt::text(const QString& siteBase) {
    return QStringLiteral("你要确退出吗？\r\n选择‘是’退出程序\r\n选择‘否’托盘程序\r\n官网：") +
           siteBase;
}

bool ExitPrompt::ask() {
    // A second close request while the box is open waits for that box's answer.
    if (asking_) return false;
    asking_ = true;
    MessageBoxRequest request;
    request.title = QStringLiteral("QUORVI提醒：");
    request.text = text(services_.settings.siteBase);
    request.buttons = MsgButtons::YesNo;
    request.icon = MsgIcon::Question;
    // System modal, so the answer is needed before anything else.
    request.systemModal = true;
    const MsgResult answer = services_.dialogs->message(window_, request);
    asking_ = false;
    // Any answer other than Yes, including a dismissed box, keeps the program running.
    if (answer != MsgResult::Yes) {
        if (hideWindow_)
            hideWindow_();
        else
            window_->setVisible(false);
        return false;
    }
    exitNow();
    return true;
}

void ExitPrompt::exitNow() {
    // Without a shell service, only the exit itself happens.
    if (services_.shell) {
        services_.shell->endProcessesByName(QStringLiteral("QvodPlayer.exe"));
        services_.shell->openUrl(services_.settings.siteBase);
    }
    exitProgram_(0);
}

bool ExitPrompt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close) {
        // The close is always refused; leaving happens only through exitNow.
        event->ignore();
        ask();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvi
