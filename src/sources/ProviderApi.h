#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

#include "platform/ShownAddress.h"

namespace quorvi {

// An IPTV provider's account on its player API (player_api.php, get.php):
// the server the user gave, the user name and the password.
struct ProviderAccount {
    QUrl server;  // scheme, host and port only
    QString user;
    QString password;
};

// `http(s)://host[:port]/get.php?username=U&password=P…` as an account;
// nothing for any other address.
std::optional<ProviderAccount> accountFromListAddress(const QUrl& address);

// The player API's address for `action` (empty: the account's state).
QUrl playerApiAddress(const ProviderAccount& account, const QString& action = {});
// A live channel's stream (`ext` "ts" or "m3u8") and a film's.
QString liveStreamAddress(const ProviderAccount& account, qint64 streamId,
                          const QString& ext = QStringLiteral("ts"));
QString movieAddress(const ProviderAccount& account, qint64 streamId, const QString& ext);

// withoutPasswords (platform/ShownAddress.h): what a person may see of these.

// What the API says of the account (player_api.php without an action).
struct AccountState {
    bool authorised = false;        // user_info.auth
    QString status;                 // "Active", "Expired", "Banned", "Disabled", ...
    std::optional<qint64> expires;  // seconds since the epoch; none: no end
    int maxConnections = 0;         // 0: not said
    int activeConnections = 0;
    QStringList formats;  // allowed_output_formats: "ts", "m3u8", ...
    // server_info, shown but never followed.
    QString serverUrl;
    int serverPort = 0;
    int serverHttpsPort = 0;
    QString serverProtocol;
};

struct ProviderCategory {
    QString id;
    QString name;
};

struct ProviderLiveStream {
    qint64 id = 0;
    QString name;
    QString categoryId;
    QString logo;
    QString epgChannelId;
    int number = 0;  // 0: none
    bool archive = false;
    int archiveDays = 0;
};

struct ProviderFilm {
    qint64 id = 0;
    QString name;
    QString categoryId;
    QString logo;
    QString extension;  // container_extension, "mp4" when not said
};

// One answer read, or why not.
template <typename T>
struct ProviderAnswer {
    std::optional<T> value;
    QString problem;  // empty when read
};

// The bounds every answer is read within: its size, how deeply it nests and
// how many entries a list may hold.
struct ProviderLimits {
    qint64 maxBytes = 64 * 1024 * 1024;
    int maxDepth = 16;
    int maxEntries = 200000;
    int maxTextLength = 1024;
};

// The readers take the panels' loose typing: numbers as strings, true/false
// for 1/0 and null read as their value where they can be, else as missing.
// An entry without a stream id or a name is dropped; texts are cut to the
// limit's length.
ProviderAnswer<AccountState> readAccountState(const QByteArray& json, const ProviderLimits& = {});
ProviderAnswer<std::vector<ProviderCategory>> readCategories(const QByteArray& json,
                                                             const ProviderLimits& = {});
ProviderAnswer<std::vector<ProviderLiveStream>> readLiveStreams(const QByteArray& json,
                                                                const ProviderLimits& = {});
ProviderAnswer<std::vector<ProviderFilm>> readFilms(const QByteArray& json,
                                                    const ProviderLimits& = {});

}  // namespace quorvi
