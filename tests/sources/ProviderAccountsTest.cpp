// The kept provider accounts against the demo site's panel: the state's
// words, the password file (0600, chosen at once without a session bus),
// accounts kept across restarts without their password in the index or
// the saved lists, and the last good lists when the account is refused.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "sources/AccountSecrets.h"
#include "sources/ProviderAccounts.h"
#include "support/DemoSiteSuite.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

// The demo accounts' password. The restart test searches every saved file except the secrets file
// for its UTF-8 bytes.
const QString kPassword = QStringLiteral("demo-Pw7x");

// accountStateText takes the current time in Unix seconds. An Active status whose end date has
// passed reads the same as Expired. No end date reads as long-lived, and connections show as
// active/max. An unauthorised state gives the wrong-credentials text whatever else it holds.
TEST(ProviderAccountStateTest, StateInPlainWords) {
    const qint64 now = 1780000000;  // 2026-05-28
    struct Row {
        bool authorised;
        const char* status;
        std::optional<qint64> expires;
        int max;
        int active;
        const char* text;
    };
    const Row rows[] = {
        {true, "Active", 1803902400, 2, 1, "账号有效，到期 2027-03-01，连接 1/2"},
        {true, "Active", std::nullopt, 0, 0, "账号有效，长期有效"},
        {true, "Expired", 1748779200, 2, 0, "账号已到期（2025-06-01）"},
        {true, "Active", 1748779200, 2, 0, "账号已到期（2025-06-01）"},
        {true, "Disabled", 1803902400, 2, 0, "账号已停用"},
        {true, "Banned", 1803902400, 2, 0, "账号已被封禁"},
        {false, "", std::nullopt, 0, 0, "账号无效：用户名或密码错误"},
    };
    for (const Row& r : rows) {
        AccountState s;
        s.authorised = r.authorised;
        s.status = QString::fromLatin1(r.status);
        s.expires = r.expires;
        s.maxConnections = r.max;
        s.activeConnections = r.active;
        EXPECT_EQ(accountStateText(s, now), QString::fromUtf8(r.text)) << r.status;
    }
}

// With the bus address removed, the constructor must settle on the file store in under a second.
// The variable is restored right after construction, before any check can end the test. A read of
// a removed key calls back with an empty string, while other keys stay readable.
TEST(AccountSecretsTest, WithoutASessionBusTheFileIsChosenAtOnceAndOnlyTheUserReadsIt) {
    QTemporaryDir dir;
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QElapsedTimer clock;
    clock.start();
    AccountSecrets secrets(dir.path());
    const qint64 took = clock.elapsed();
    if (!bus.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    EXPECT_EQ(secrets.where(), AccountSecrets::Where::File);
    EXPECT_LT(took, 1000);
    EXPECT_EQ(secrets.whereText(), QStringLiteral("密码保存在仅本用户可读的文件中"));

    // ASSERT_TRUE(kept) follows at once, so the callback must run before write returns.
    bool kept = false;
    secrets.write(QStringLiteral("k1"), kPassword, [&](bool ok) { kept = ok; });
    ASSERT_TRUE(kept);
    secrets.write(QStringLiteral("k2"), QStringLiteral("other"));
    const QString path = AccountSecrets::filePath(dir.path());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QString read;
    secrets.read(QStringLiteral("k1"), [&](const QString& p) { read = p; });
    EXPECT_EQ(read, kPassword);
    secrets.remove(QStringLiteral("k1"));
    secrets.read(QStringLiteral("k1"), [&](const QString& p) { read = p; });
    EXPECT_TRUE(read.isEmpty());
    secrets.read(QStringLiteral("k2"), [&](const QString& p) { read = p; });
    EXPECT_EQ(read, QStringLiteral("other"));
}

// addSync and loadSync turn the callback API into blocking calls by spinning waitUntil until the
// callback has run.
class ProviderAccountsTest : public DemoSiteSuite {
  protected:
    ProviderAccount demo(const QString& user = QStringLiteral("demo")) const {
        return {QUrl(site_->baseUrl()), user, kPassword};
    }
    static QString addSync(ProviderAccounts& accounts, const ProviderAccount& a) {
        // Starting from "-" lets the wait tell whether the callback has run, even when the
        // callback passes an empty key; an empty key then makes the test's ASSERT fail.
        QString key = QStringLiteral("-");
        accounts.add(a, [&](const QString& k) { key = k; });
        waitUntil([&] { return key != QStringLiteral("-"); });
        return key;
    }
    static std::optional<ProviderContent> loadSync(ProviderAccounts& accounts, const QString& key) {
        // out stays nullopt unless the callback runs before waitUntil gives up, and callers assert
        // on it before using it.
        std::optional<ProviderContent> out;
        accounts.load(key, [&](const ProviderContent& c) { out = c; });
        waitUntil([&] { return out.has_value(); }, 15000);
        return out;
    }
    // Every file of the data folder, read whole.
    QByteArray allFiles() const {
        QByteArray out;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The secrets file is skipped, so what is searched is the index and the saved lists;
            // files that fail to open add nothing.
            if (path == AccountSecrets::filePath(dir.path())) continue;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) out += f.readAll();
        }
        return out;
    }

    QTemporaryDir dir;
};

// The inner scope destroys the first ProviderAccounts before a second one opens the same folder,
// so the account must come back from disk. Adding the same account again returns its key and does
// not grow the list. Removing it also deletes its saved live-stream list.
TEST_F(ProviderAccountsTest, KeptAcrossRestartsWithThePasswordOnlyInTheSecretFile) {
    QString key;
    {
        ProviderAccounts accounts(dir.path(), AccountSecrets::Choice::FileOnly);
        key = addSync(accounts, demo());
        ASSERT_FALSE(key.isEmpty());
        const auto content = loadSync(accounts, key);
        ASSERT_TRUE(content);
        EXPECT_TRUE(content->problem.isEmpty()) << content->problem.toStdString();
        EXPECT_EQ(content->liveCategories.size(), 5u);
        EXPECT_EQ(content->live.size(), 5u);
        EXPECT_EQ(content->films.size(), 6u);
        EXPECT_EQ(addSync(accounts, demo()), key);  // the same account once
        EXPECT_EQ(accounts.accounts().size(), 1);
    }
    ProviderAccounts again(dir.path(), AccountSecrets::Choice::FileOnly);
    ASSERT_EQ(again.accounts().size(), 1);
    EXPECT_EQ(again.accounts()[0].user, QStringLiteral("demo"));
    const auto content = loadSync(again, key);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->state->maxConnections, 2);
    EXPECT_FALSE(allFiles().isEmpty());
    EXPECT_FALSE(allFiles().contains(kPassword.toUtf8()));

    again.remove(key);
    EXPECT_TRUE(again.accounts().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path() + "/accounts/" + key + ".get_live_streams.json"));
}

// Writing another password under the key makes the next load refused. The lists then come from the
// last good load, with fromSavedCopy set beside the problem text. The expired account is refused
// on its first load, so it has no saved copy and its lists are empty.
TEST_F(ProviderAccountsTest, ARefusedAccountKeepsItsLastGoodLists) {
    ProviderAccounts accounts(dir.path(), AccountSecrets::Choice::FileOnly);
    const QString key = addSync(accounts, demo());
    ASSERT_TRUE(loadSync(accounts, key)->problem.isEmpty());
    // The password changed at the provider.
    accounts.secrets().write(key, QStringLiteral("changed"));
    const auto refused = loadSync(accounts, key);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->problem, QStringLiteral("账号无效：用户名或密码错误"));
    EXPECT_TRUE(refused->fromSavedCopy);
    EXPECT_EQ(refused->liveCategories.size(), 5u);

    // An expired account says so and has nothing to show.
    const QString expired = addSync(accounts, demo(QStringLiteral("expired")));
    const auto e = loadSync(accounts, expired);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->problem, QStringLiteral("账号已到期（2025-06-01）"));
    EXPECT_FALSE(e->fromSavedCopy);
    EXPECT_TRUE(e->liveCategories.empty());
}

}  // namespace
}  // namespace quorvi::test
