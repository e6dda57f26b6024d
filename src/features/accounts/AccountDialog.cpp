/*
 * Dialog for entering a provider account (server, user name, password), checking it against the
 * server and closing only when the form is usable. account() validates and normalises the fields
 * and serves both test and accept. test passes the account to ProviderAccounts::test and shows the
 * answer in the state label, dropping answers that arrive after a newer test or after the dialog
 * is gone.
 */
#include "features/accounts/AccountDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/PlainText.h"
#include "sources/ProviderAccounts.h"

namespace quorvi {

AccountDialog::AccountDialog(ProviderAccounts& accounts, QWidget* parent)
    : QDialog(parent), accounts_(accounts) {
    setObjectName(QStringLiteral("AccountDialog"));
    setWindowTitle(QStringLiteral("QUORVI网络电影电视-添加服务商账号"));
    server_ = new QLineEdit(this);
    server_->setObjectName(QStringLiteral("server"));
    server_->setPlaceholderText(QStringLiteral("http://服务器:端口"));
    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("user"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("服务器"), server_);
    form->addRow(QStringLiteral("用户名"), user_);
    form->addRow(QStringLiteral("密码"), password_);
    // The server's answers are shown as written.
    state_ = new PlainLabel(this);
    state_->setObjectName(QStringLiteral("state"));
    state_->setWordWrap(true);
    auto* where = new PlainLabel(accounts_.secrets().whereText(), this);
    where->setObjectName(QStringLiteral("where"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // An action-role button does not close the dialog.
    testButton_ = buttons->addButton(QStringLiteral("测试"), QDialogButtonBox::ActionRole);
    testButton_->setObjectName(QStringLiteral("test"));
    connect(testButton_, &QPushButton::clicked, this, &AccountDialog::test);
    // Routed to the overridden accept, which keeps the dialog open while the form is invalid.
    connect(buttons, &QDialogButtonBox::accepted, this, &AccountDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AccountDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(state_);
    layout->addWidget(where);
    layout->addWidget(buttons);
}

std::optional<ProviderAccount> AccountDialog::account(QString* problem) const {
    QString text = server_->text().trimmed();
    if (!text.contains(QStringLiteral("://"))) text.prepend(QStringLiteral("http://"));
    const QUrl server(text, QUrl::StrictMode);
    const QString scheme = server.scheme().toLower();
    const auto fail = [problem](const QString& why) {
        if (problem) *problem = why;
        return std::nullopt;
    };
    // Only http and https with a host are accepted; anything else reports the expected form.
    if (!server.isValid() || (scheme != u"http" && scheme != u"https") || server.host().isEmpty())
        return fail(QStringLiteral("服务器地址无效，应为 http://服务器:端口"));
    if (user_->text().trimmed().isEmpty()) return fail(QStringLiteral("请输入用户名"));
    // The user name is trimmed, but the password is checked and kept exactly as typed, so spaces
    // in it count.
    if (password_->text().isEmpty()) return fail(QStringLiteral("请输入密码"));
    return ProviderAccount{
        server.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo),
        user_->text().trimmed(), password_->text()};
}

QString AccountDialog::stateText() const {
    return state_->text();
}

void AccountDialog::test() {
    QString problem;
    const auto a = account(&problem);
    if (!a) {
        state_->setText(problem);
        return;
    }
    state_->setText(QStringLiteral("正在测试账号…"));
    // Each test raises the ticket; an answer whose ticket no longer matches belongs to an earlier
    // test and is dropped, so only the latest result shows.
    const quint64 ticket = ++tests_;
    // The guard catches the dialog being deleted before the answer arrives, when `this` would no
    // longer be valid.
    QPointer<AccountDialog> guard(this);
    accounts_.test(*a, [this, guard, ticket](const ProviderContent& content) {
        if (!guard || ticket != tests_) return;
        // With an account state, its text is shown, plus category and channel counts when no
        // problem came back; without one, only the problem text.
        if (content.state) {
            QString text = accountStateText(*content.state, QDateTime::currentSecsSinceEpoch());
            if (content.problem.isEmpty())
                text += QStringLiteral("；%1 个频道分类，%2 个频道")
                            .arg(content.liveCategories.size())
                            .arg(content.live.size());
            state_->setText(text);
        } else {
            state_->setText(content.problem);
        }
    });
}

void AccountDialog::accept() {
    QString problem;
    // An invalid form keeps the dialog open and shows why.
    if (!account(&problem)) {
        state_->setText(problem);
        return;
    }
    QDialog::accept();
}

}  // namespace quorvi
