#pragma once
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

#include "features/accounts/AccountRows.h"
#include "sources/ProviderApi.h"

namespace quorvi {

class Catalogue;
class FeatureHost;
class ProviderAccounts;

// Provider accounts in the window: "添加服务商账号…" and "删除服务商账号"
// in the context and tray menus, the accounts' rows (AccountRows), and a
// get.php address opened anywhere a list address is taken.
class AccountFeatures : public QObject {
    Q_OBJECT
  public:
    AccountFeatures(FeatureHost& host, const AccountRows::Units& units, ProviderAccounts& accounts,
                    Catalogue& catalogue, QObject* parent = nullptr);
    ~AccountFeatures() override;

    // "添加服务商账号…": the dialog, then the account kept and shown.
    void addFromUser();
    // "删除服务商账号" for the current row's account, after a question.
    void removeCurrent();
    void remove(const QString& key);

    // An address of the form http(s)://host/get.php?username=…&password=…:
    // when the server's player API answers for it, it is kept as an
    // account and shown; otherwise `notAnAccount` runs (the address is read
    // as a list). False (and nothing runs) for any other address.
    bool openAddress(const QUrl& address, std::function<void()> notAnAccount);

    AccountRows& rows() { return *rows_; }

  private:
    void addAndShow(const ProviderAccount& account);
    void setStatus(const QString& text);

    FeatureHost& host_;
    AccountRows::Units units_;
    ProviderAccounts& accounts_;
    std::unique_ptr<AccountRows> rows_;
};

}  // namespace quorvi
