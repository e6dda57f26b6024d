/*
 * Builds the feedback form and mails it. Choosing a kind grows the window and shows the text box.
 * The send button mails the kind as subject and the text as body through the mail service, and the
 * outcome is shown in a message box. The hidden boxes 编辑框4 and 编辑框3 carry the sender and recipient
 * taken from settings. sending_ keeps out a second send while one is under way, and closeWhenSent_
 * lets a close during a send hide the window and delete it only after the outcome has been shown.
 */
#include "services/ReportWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/Services.h"
#include "platform/ui/DesignUnits.h"
#include "platform/ui/SizeLimiter.h"

namespace quorvi {

using design::button;
using design::unit;

ReportWindow::ReportWindow(Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(services) {
    setObjectName(QStringLiteral("ReportWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("QUORVI网络电影电视-报错窗口"));
    resize(kWidth - SizeLimiter::kFrameWidth, kSmallHeight - SizeLimiter::kFrameHeight);

    // The hidden address boxes come first, so the frame lies above them.
    编辑框3 = unit<QLineEdit>(this, "编辑框3", {106, 8, 64, 24});
    编辑框3->setText(services_.settings.mailRecipient);
    编辑框3->hide();
    编辑框4 = unit<QLineEdit>(this, "编辑框4", {8, 8, 72, 24});
    编辑框4->setText(services_.settings.mailUser);
    编辑框4->hide();

    分组框1 = unit<QGroupBox>(this, "分组框1", {8, 8, 304, 58});
    分组框1->setTitle(QStringLiteral(" 节目报错留言"));
    编辑框1 = unit<QLineEdit>(分组框1, "编辑框1", {8, 24, 80, 24});
    编辑框1->setText(QStringLiteral("请选择项目："));
    编辑框1->setReadOnly(true);
    组合框1 = unit<QComboBox>(分组框1, "组合框1", {96, 27, 200, 20});
    组合框1->addItems({QStringLiteral("留言求资源"), QStringLiteral("意见建议留言"),
                       QStringLiteral("在线电影报错"), QStringLiteral("高清电视报错"),
                       QStringLiteral("流媒体电视报错")});
    // Starting with no item selected keeps the window small until the user makes a choice.
    组合框1->setCurrentIndex(-1);
    编辑框2 = unit<QPlainTextEdit>(分组框1, "编辑框2", {8, 64, 288, 248});
    编辑框2->setPlainText(QStringLiteral("请输入信息："));
    编辑框2->hide();
    按钮1 = button(分组框1, "按钮1", {192, 318, 104, 30}, QStringLiteral("发送"));

    connect(组合框1, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 means no selection, so only a real choice grows the window.
        if (index >= 0) kindChosen();
    });
    connect(按钮1, &QPushButton::clicked, this, [this] { send(); });
}

void ReportWindow::kindChosen() {
    编辑框2->show();
    // Only the height changes, to the large outer height less the frame; the group box grows to
    // hold the now visible text box and the button below it.
    resize(width(), kLargeHeight - SizeLimiter::kFrameHeight);
    分组框1->resize(分组框1->width(), kLargeFrameHeight);
}

void ReportWindow::send() {
    if (sending_) return;
    // Set before the mail call, so a second press while the answer is pending returns at once.
    sending_ = true;
    MailMessage mail;
    mail.from = 编辑框4->text();
    mail.to = 编辑框3->text();
    mail.subject = 组合框1->currentText();
    mail.body = 编辑框2->toPlainText();
    services_.mail->send(mail, this, [this](const MailOutcome& outcome) { sendDone(outcome); });
}

void ReportWindow::sendDone(const MailOutcome& outcome) {
    MessageBoxRequest box;
    box.buttons = MsgButtons::Ok;
    if (outcome.sent()) {
        box.title = QStringLiteral("留言成功：");
        box.text = QStringLiteral("QUORVI工作人员谢谢您的留言，我们将尽快查收");
    } else {
        // A refused connection, login or message alike: the text stays here to try again.
        qWarning("feedback mail not sent: %s", qPrintable(outcome.error));
        box.title = QStringLiteral("提示：");
        box.text = QStringLiteral("留言没有成功！抱歉。可直接加QQ联系!");
    }
    // A window hidden by a close during the send is not used as the box's parent; the box then has
    // none.
    services_.dialogs->message(isVisible() ? this : nullptr, box);
    sending_ = false;
    emit sendFinished(outcome.sent());
    // deleteLater and not delete, since this runs inside the mail service's callback on this very
    // object.
    if (closeWhenSent_) deleteLater();
}

void ReportWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the close keeps the object alive for sendDone. With WA_DeleteOnClose, an accepted
    // close would delete it while the mail's answer is still due.
    if (sending_) {
        // Keep the window until the outcome has been told; it goes right after.
        closeWhenSent_ = true;
        hide();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace quorvi
