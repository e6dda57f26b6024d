#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "sources/AccountSecrets.h"
#include "sources/ProviderApi.h"

namespace quorvi {

// One kept account: everything but its password, which AccountSecrets keeps.
struct KeptAccount {
    QString key;  // stable, names the account in the secret store and its files
    QUrl server;  // scheme, host and port
    QString user;
    // "user@host:port": how the account is named wherever a person sees it.
    QString name() const;
};

// What an account gives: its state and its lists.
struct ProviderContent {
    QString key;
    std::optional<AccountState> state;  // none: the server was not reached
    // Why the lists are not fresh from the server (empty when they are).
    QString problem;
    bool fromSavedCopy = false;
    std::vector<ProviderCategory> liveCategories;
    std::vector<ProviderLiveStream> live;
    std::vector<ProviderCategory> filmCategories;
    std::vector<ProviderFilm> films;
};

// The account's state in the status text's words: "账号有效，到期 2027-03-01，
// 连接 1/2", or why it cannot be used.
QString accountStateText(const AccountState& state, qint64 nowSecs);

// Reads an account's state and, when it is active, its categories, live
// channels and films. Blocking, bounded in size and time: call it off the
// window's thread. `answers` gets the lists' raw answers for a saved copy.
ProviderContent fetchProviderContent(const ProviderAccount& account, qint64 nowSecs,
                                     std::vector<std::pair<QString, QByteArray>>* answers = nullptr,
                                     std::shared_ptr<const std::atomic<bool>> cancel = {});

// The user's provider accounts, kept in `folder` (the user's data folder):
// an index without passwords, the passwords in AccountSecrets, and the last
// good lists of every account. Reading runs off the window's thread;
// results come back on it.
class ProviderAccounts : public QObject {
    Q_OBJECT
  public:
    explicit ProviderAccounts(const QString& folder,
                              AccountSecrets::Choice secrets = AccountSecrets::Choice::Auto,
                              QObject* parent = nullptr);
    ~ProviderAccounts() override;

    const QList<KeptAccount>& accounts() const { return accounts_; }
    int indexOf(const QString& key) const;
    AccountSecrets& secrets() { return secrets_; }

    // Keeps an account (a known server and user is renewed with the new
    // password); `done` gets its key, empty when the password could not be kept.
    void add(const ProviderAccount& account, std::function<void(const QString& key)> done);
    void remove(const QString& key);

    // The account with its password (read from the secret store).
    void account(const QString& key, std::function<void(std::optional<ProviderAccount>)> done);

    using Done = std::function<void(const ProviderContent&)>;
    // Reads an account given whole (the dialog's 测试); nothing is kept.
    void test(const ProviderAccount& account, Done done);
    // Reads a kept account; when its lists cannot be read fresh (no server,
    // an account expired, disabled or refused), its last good lists with
    // `fromSavedCopy` set. A good read renews the saved lists.
    void load(const QString& key, Done done);

    // The last content read of a kept account in this run (null: none).
    std::shared_ptr<const ProviderContent> content(const QString& key) const;

    // Waits for the readers (tests).
    void waitForReads() { readers_.waitForDone(); }

  signals:
    void accountsChanged();
    void contentLoaded(const QString& key);

  private:
    void loadIndex();
    void saveIndex() const;
    QString copyPath(const QString& key, const QString& part) const;

    QString folder_;
    AccountSecrets secrets_;
    QList<KeptAccount> accounts_;
    QHash<QString, std::shared_ptr<const ProviderContent>> contents_;
    QThreadPool readers_;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace quorvi
