#pragma once
#include <QDialog>
#include <optional>

#include "sources/ProviderApi.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvi {

class ProviderAccounts;

// "添加服务商账号…": the server, user name and password of a provider's
// account, and 测试, which shows the account's state before it is kept.
// The password field never shows its text; the dialog says where the
// password will be kept.
class AccountDialog : public QDialog {
    Q_OBJECT
  public:
    AccountDialog(ProviderAccounts& accounts, QWidget* parent = nullptr);

    // The account as typed; nothing (and `problem` says why) when it is no account.
    std::optional<ProviderAccount> account(QString* problem = nullptr) const;
    // The state text of the last 测试 (empty before one).
    QString stateText() const;

    void accept() override;

  private:
    void test();

    ProviderAccounts& accounts_;
    QLineEdit* server_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLabel* state_;
    QPushButton* testButton_;
    quint64 tests_ = 0;
};

}  // namespace quorvi
