/*
 * Keeps provider accounts and fetches their channel and film lists. The index file holds each
 * account's key, server and user, and the secrets store holds the password under the same key. The
 * key is cut from a SHA-1 of server and user, so the same pair always gets the same key. Loading
 * asks the player API for the account's state, then for four lists. It saves each good answer as a
 * copy named by key and part, and falls back to those copies when the server fails. Background
 * reads share one cancel flag on a two-thread pool, and loaded content is kept per key for
 * content().
 */
#include "sources/ProviderAccounts.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <map>

#include "platform/BackgroundWork.h"
#include "sources/PlaylistFetch.h"

namespace quorvi {

namespace {

const QString kIndexFile = QStringLiteral("accounts.json");
const QString kCopyFolder = QStringLiteral("accounts");
// The parts of a saved copy, by the action that reads them.
const QString kLiveCategories = QStringLiteral("get_live_categories");
const QString kLiveStreams = QStringLiteral("get_live_streams");
const QString kFilmCategories = QStringLiteral("get_vod_categories");
const QString kFilms = QStringLiteral("get_vod_streams");
// The account's state is small; a list may be large (50,000 films).
constexpr qint64 kMostStateBytes = 1024 * 1024;

// QSaveFile writes beside the target and replaces it only on commit, which fails if any write
// failed. A reader never sees half a file, and a failed save leaves the old file in place.
bool writeAtomically(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    return file.commit();
}

QString serverText(const QUrl& server) {
    return server.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo |
                           QUrl::StripTrailingSlash);
}

// Reads the four lists from `read` (the server, or a saved copy); false
// with `problem` set when one cannot be read.
bool readLists(ProviderContent& out, const std::function<QByteArray(const QString&)>& read,
               QString& problem) {
    // All four parts are requested before any is checked. Live categories and streams must parse,
    // while either film part may fail and leave its list empty.
    const auto live = readCategories(read(kLiveCategories));
    const auto streams = readLiveStreams(read(kLiveStreams));
    const auto filmCategories = readCategories(read(kFilmCategories));
    const auto films = readFilms(read(kFilms));
    if (!live.value || !streams.value) {
        problem = QStringLiteral("频道分类读取失败");
        return false;
    }
    out.liveCategories = std::move(*live.value);
    out.live = std::move(*streams.value);
    // An account without films answers its films' lists empty or not at all.
    if (filmCategories.value) out.filmCategories = std::move(*filmCategories.value);
    if (films.value) out.films = std::move(*films.value);
    return true;
}

}  // namespace

// QUrl gives -1 for a missing port, so the port is shown only when the server named one, as in
// "user@h:8080".
QString KeptAccount::name() const {
    return user + QLatin1Char('@') + server.host() +
           (server.port() > 0 ? QLatin1Char(':') + QString::number(server.port()) : QString());
}

QString accountStateText(const AccountState& state, qint64 nowSecs) {
    if (!state.authorised) return QStringLiteral("账号无效：用户名或密码错误");
    const auto day = [](qint64 secs) {
        return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd"));
    };
    const QString status = state.status.trimmed().toLower();
    // An expiry of zero or none means no end date. With expires 100 and now 200 the account is
    // expired even while the server still says active.
    const bool expired =
        status == u"expired" || (state.expires && *state.expires > 0 && *state.expires < nowSecs);
    if (expired)
        return state.expires && *state.expires > 0
                   ? QStringLiteral("账号已到期（%1）").arg(day(*state.expires))
                   : QStringLiteral("账号已到期");
    if (status == u"disabled") return QStringLiteral("账号已停用");
    if (status == u"banned") return QStringLiteral("账号已被封禁");
    // Any other status is shown as the server sent it, cut to 32 characters. An empty status
    // counts as valid here.
    if (!status.isEmpty() && status != u"active")
        return QStringLiteral("账号不可用（%1）").arg(state.status.left(32));
    QString text = QStringLiteral("账号有效");
    text += state.expires && *state.expires > 0
                ? QStringLiteral("，到期 %1").arg(day(*state.expires))
                : QStringLiteral("，长期有效");
    if (state.maxConnections > 0)
        text +=
            QStringLiteral("，连接 %1/%2").arg(state.activeConnections).arg(state.maxConnections);
    return text;
}

ProviderContent fetchProviderContent(const ProviderAccount& account, qint64 nowSecs,
                                     std::vector<std::pair<QString, QByteArray>>* answers,
                                     std::shared_ptr<const std::atomic<bool>> cancel) {
    ProviderContent out;
    const FetchedPlaylist state = fetchPlaylist(playerApiAddress(account), kMostStateBytes, cancel);
    if (!state.ok()) {
        out.problem = QStringLiteral("无法连接服务商的服务器");
        return out;
    }
    const auto read = readAccountState(state.body);
    if (!read.value) {
        out.problem = QStringLiteral("服务器的回答无法识别");
        return out;
    }
    out.state = read.value;
    // Only a trimmed status of "active", in any case and within its expiry, goes on to the lists.
    // Anything else returns the state text as the problem, with state still set for the caller.
    const bool active =
        read.value->authorised &&
        read.value->status.trimmed().compare(u"active", Qt::CaseInsensitive) == 0 &&
        !(read.value->expires && *read.value->expires > 0 && *read.value->expires < nowSecs);
    if (!active) {
        out.problem = accountStateText(*read.value, nowSecs);
        return out;
    }
    QString problem;
    const auto fetchPart = [&](const QString& action) {
        const FetchedPlaylist part =
            fetchPlaylist(playerApiAddress(account, action), ProviderLimits{}.maxBytes, cancel);
        // A part that cannot be fetched comes back empty, which readLists treats as unreadable.
        // Only fetched parts are recorded in answers.
        if (!part.ok()) return QByteArray();
        if (answers) answers->emplace_back(action, part.body);
        return part.body;
    };
    if (!readLists(out, fetchPart, problem)) {
        out.problem = problem;
        // Dropping the answers when a required list fails keeps load from saving a partial set
        // over the last good copies.
        if (answers) answers->clear();
    }
    return out;
}

ProviderAccounts::ProviderAccounts(const QString& folder, AccountSecrets::Choice secrets,
                                   QObject* parent)
    : QObject(parent), folder_(folder), secrets_(folder, secrets) {
    // At most two background reads run at once. The index is read here, before any call can look
    // up a key.
    readers_.setMaxThreadCount(2);
    loadIndex();
}

ProviderAccounts::~ProviderAccounts() {
    // The flag is set before waiting, so running transfers end soon instead of holding up
    // waitForDone.
    cancel_->store(true);
    readers_.waitForDone();
}

int ProviderAccounts::indexOf(const QString& key) const {
    for (int i = 0; i < accounts_.size(); ++i)
        if (accounts_[i].key == key) return i;
    return -1;
}

QString ProviderAccounts::copyPath(const QString& key, const QString& part) const {
    return folder_ + QLatin1Char('/') + kCopyFolder + QLatin1Char('/') + key + QLatin1Char('.') +
           part + QStringLiteral(".json");
}

void ProviderAccounts::add(const ProviderAccount& account,
                           std::function<void(const QString& key)> done) {
    const QString server = serverText(account.server);
    // The key names the server and user, never the password.
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash((server + QLatin1Char('\n') + account.user).toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(16));
    QPointer<ProviderAccounts> guard(this);
    // The index gains the account only after its password was kept, and done gets an empty key
    // when it was not. The same server and user with a new password overwrite the secret and keep
    // the existing entry. The guard drops the reply if this object is gone by then.
    secrets_.write(key, account.password,
                   [this, guard, key, account, done = std::move(done)](bool kept) {
                       if (!guard) return;
                       if (!kept) {
                           done({});
                           return;
                       }
                       if (indexOf(key) < 0) {
                           accounts_.append({key, QUrl(serverText(account.server)), account.user});
                           saveIndex();
                           emit accountsChanged();
                       }
                       done(key);
                   });
}

void ProviderAccounts::remove(const QString& key) {
    const int i = indexOf(key);
    if (i < 0) return;
    accounts_.removeAt(i);
    contents_.remove(key);
    // A load already running for this key still finishes, but its result is neither cached nor
    // announced, because the finish step looks the key up again.
    secrets_.remove(key);
    for (const QString& part : {kLiveCategories, kLiveStreams, kFilmCategories, kFilms})
        QFile::remove(copyPath(key, part));
    saveIndex();
    emit accountsChanged();
}

void ProviderAccounts::account(const QString& key,
                               std::function<void(std::optional<ProviderAccount>)> done) {
    const int i = indexOf(key);
    if (i < 0) {
        done(std::nullopt);
        return;
    }
    const KeptAccount kept = accounts_[i];
    secrets_.read(key, [kept, done = std::move(done)](const QString& password) {
        // An empty password is taken as a missing secret.
        if (password.isEmpty()) {
            done(std::nullopt);
            return;
        }
        done(ProviderAccount{kept.server, kept.user, password});
    });
}

void ProviderAccounts::test(const ProviderAccount& account, Done done) {
    // A test fetches without recording answers, so nothing is saved or cached.
    runInBackground(
        readers_, this,
        [account, cancel = std::shared_ptr<const std::atomic<bool>>(cancel_)] {
            return fetchProviderContent(account, QDateTime::currentSecsSinceEpoch(), nullptr,
                                        cancel);
        },
        [done = std::move(done)](const ProviderContent& content) { done(content); });
}

void ProviderAccounts::load(const QString& key, Done done) {
    QPointer<ProviderAccounts> guard(this);
    account(key, [this, guard, key, done = std::move(done)](std::optional<ProviderAccount> a) {
        if (!guard) return;
        // Paths are built here, on the object's thread, so the worker uses no member but the
        // shared cancel flag.
        std::map<QString, QString> paths;
        for (const QString& part : {kLiveCategories, kLiveStreams, kFilmCategories, kFilms})
            paths[part] = copyPath(key, part);
        runInBackground(
            readers_, this,
            [a, key, paths, cancel = std::shared_ptr<const std::atomic<bool>>(cancel_)] {
                ProviderContent content;
                std::vector<std::pair<QString, QByteArray>> answers;
                if (a) {
                    content = fetchProviderContent(*a, QDateTime::currentSecsSinceEpoch(), &answers,
                                                   cancel);
                } else {
                    content.problem = QStringLiteral("找不到账号的密码，请重新添加账号");
                }
                content.key = key;
                // Each fetched part is written in place. A film part that failed is not in
                // answers, so its older copy stays.
                if (content.problem.isEmpty()) {
                    for (const auto& [part, bytes] : answers)
                        writeAtomically(paths.at(part), bytes);
                    return content;
                }
                // The last good lists, read as they were kept.
                QString problem;
                ProviderContent saved;
                const auto readSaved = [&paths](const QString& part) {
                    QFile file(paths.at(part));
                    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
                    return file.read(ProviderLimits{}.maxBytes + 1);
                };
                // The saved lists come back with the fresh state and problem, marked
                // fromSavedCopy, so the caller can show the old lists together with why they are
                // old. If the copies cannot be read either, the failed fetch is returned.
                if (readLists(saved, readSaved, problem)) {
                    saved.key = key;
                    saved.state = content.state;
                    saved.problem = content.problem;
                    saved.fromSavedCopy = true;
                    return saved;
                }
                return content;
            },
            [this, key, done](const ProviderContent& content) {
                // Only good or saved content is cached, and only while the key is still in the
                // index. done runs before contentLoaded is emitted.
                if (indexOf(key) >= 0 && (content.problem.isEmpty() || content.fromSavedCopy))
                    contents_.insert(key, std::make_shared<const ProviderContent>(content));
                done(content);
                if (indexOf(key) >= 0) emit contentLoaded(key);
            });
    });
}

std::shared_ptr<const ProviderContent> ProviderAccounts::content(const QString& key) const {
    return contents_.value(key);
}

void ProviderAccounts::saveIndex() const {
    QJsonArray array;
    for (const KeptAccount& a : accounts_)
        array.append(QJsonObject{{QStringLiteral("key"), a.key},
                                 {QStringLiteral("server"), serverText(a.server)},
                                 {QStringLiteral("user"), a.user}});
    QDir().mkpath(folder_ + QLatin1Char('/') + kCopyFolder);
    writeAtomically(folder_ + QLatin1Char('/') + kIndexFile,
                    QJsonDocument(array).toJson(QJsonDocument::Indented));
}

void ProviderAccounts::loadIndex() {
    QFile file(folder_ + QLatin1Char('/') + kIndexFile);
    if (!file.open(QIODevice::ReadOnly)) return;
    // At most 1 MB of the index is read. A body that is not a JSON array gives no accounts.
    for (const QJsonValue& v : QJsonDocument::fromJson(file.read(1024 * 1024)).array()) {
        const QJsonObject o = v.toObject();
        KeptAccount a{o.value(QStringLiteral("key")).toString(),
                      QUrl(o.value(QStringLiteral("server")).toString()),
                      o.value(QStringLiteral("user")).toString()};
        // The key names files: nothing but the hex digits it is made of.
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{16}$"));
        // Entries with an empty user, an invalid server or a key seen earlier in the file are
        // skipped, so the first of two duplicates wins.
        if (!hex.match(a.key).hasMatch() || a.user.isEmpty() || !a.server.isValid() ||
            indexOf(a.key) >= 0)
            continue;
        accounts_.append(a);
    }
}

}  // namespace quorvi
