/*
 * Connects the provider-account menu entries, row removal and account-address opening to the
 * account store and to AccountRows. Both menu entries and the rows' removeAsked signal lead to
 * remove, which asks before deleting. addAndShow and openAddress get their results through
 * asynchronous store callbacks that each hold a QPointer guard, so an answer that arrives after
 * this object is destroyed does nothing. Every status text passes through withoutPasswords before
 * it reaches the optional status label.
 */
#include "features/accounts/AccountFeatures.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include "features/accounts/AccountDialog.h"
#include "features/host/FeatureHost.h"
#include "platform/Dialogs.h"
#include "sources/ProviderAccounts.h"

namespace quorvi {

namespace {

const QString kBoxTitle = QStringLiteral("QUORVI网络电影电视");

}  // namespace

AccountFeatures::AccountFeatures(FeatureHost& host, const AccountRows::Units& units,
                                 ProviderAccounts& accounts, Catalogue& catalogue, QObject* parent)
    : QObject(parent),
      host_(host),
      units_(units),
      accounts_(accounts),
      rows_(std::make_unique<AccountRows>(units, accounts, catalogue)) {
    // One list of entries serves both the context menu and the tray menu, and each lambda captures
    // this.
    const QList<FeatureAction> entries{
        {QStringLiteral("添加服务商账号…"), [this] { addFromUser(); }},
        {QStringLiteral("删除服务商账号"), [this] { removeCurrent(); }},
    };
    host_.addMenuEntries(HostMenu::Context, entries);
    host_.addMenuEntries(HostMenu::Tray, entries);
    // The "删除服务商账号" item in a row's own context menu reaches the same confirmation path as the
    // menu entry.
    connect(rows_.get(), &AccountRows::removeAsked, this, &AccountFeatures::remove);
}

AccountFeatures::~AccountFeatures() = default;

void AccountFeatures::addFromUser() {
    // The dialog lives on the stack, so its result and the typed account are read only after
    // runWindow returns.
    AccountDialog dialog(accounts_, host_.window());
    host_.dialogs().runWindow(dialog);
    if (dialog.result() != QDialog::Accepted) return;
    // When the typed fields make no account, account() gives nothing, and nothing is added even
    // though the dialog was accepted.
    if (const auto account = dialog.account()) addAndShow(*account);
}

void AccountFeatures::addAndShow(const ProviderAccount& account) {
    setStatus(QStringLiteral("正在添加服务商账号…"));
    // If this object is deleted before the store answers, the guard becomes null and the callback
    // returns without touching any member.
    QPointer<AccountFeatures> guard(this);
    accounts_.add(account, [this, guard](const QString& key) {
        if (!guard) return;
        // An empty key means the store did not keep the account, and nothing is shown.
        if (key.isEmpty()) {
            setStatus(QStringLiteral("账号的密码无法保存，未添加账号"));
            return;
        }
        // With true, the account's first live category is chosen and listed once it has been read.
        rows_->load(key, true);
    });
}

void AccountFeatures::removeCurrent() {
    // accountOf gives an empty key both when there is no current row and when the current row is
    // not an account row.
    const QString key = AccountRows::accountOf(units_.categoryList->currentItem());
    if (key.isEmpty()) {
        // The message tells having no accounts at all apart from having accounts while a
        // non-account row is selected.
        setStatus(accounts_.accounts().isEmpty() ? QStringLiteral("没有服务商账号")
                                                 : QStringLiteral("请先选择服务商账号的分类"));
        return;
    }
    remove(key);
}

void AccountFeatures::remove(const QString& key) {
    // An unknown key, for example one that was removed in the meantime, asks nothing and does
    // nothing.
    const int i = accounts_.indexOf(key);
    if (i < 0) return;
    // The name is copied before removal, so the status text can still show it afterwards.
    const QString name = accounts_.accounts()[i].name();
    MessageBoxRequest question;
    question.title = kBoxTitle;
    question.text = QStringLiteral("确定删除服务商账号“%1”吗？").arg(name);
    question.buttons = MsgButtons::YesNo;
    question.icon = MsgIcon::Question;
    // Any answer but Yes leaves the account kept.
    if (host_.dialogs().message(host_.window(), question) != MsgResult::Yes) return;
    accounts_.remove(key);
    setStatus(QStringLiteral("已删除服务商账号：%1").arg(name));
}

bool AccountFeatures::openAddress(const QUrl& address, std::function<void()> notAnAccount) {
    // Any address not of the account form returns false, and notAnAccount never runs; the caller
    // then deals with the address itself.
    const auto account = accountFromListAddress(address);
    if (!account) return false;
    setStatus(QStringLiteral("正在读取服务商账号…"));
    QPointer<AccountFeatures> guard(this);
    // found copies the parsed account, because the local account ends with this function before
    // the test answers.
    accounts_.test(*account, [this, guard, found = *account,
                              notAnAccount = std::move(notAnAccount)](const ProviderContent& c) {
        if (!guard) return;
        // No player API there: the address is a list like any other.
        if (!c.state) {
            if (notAnAccount) notAnAccount();
            return;
        }
        // A server that answers but does not authorise the account is not kept; its state text is
        // built with time 0.
        if (!c.state->authorised) {
            setStatus(accountStateText(*c.state, 0));
            return;
        }
        // Only an authorised answer adds the account, which then reads it and shows its first
        // category.
        addAndShow(found);
    });
    return true;
}

void AccountFeatures::setStatus(const QString& text) {
    if (units_.statusLabel) units_.statusLabel->setText(withoutPasswords(text));
}

}  // namespace quorvi
