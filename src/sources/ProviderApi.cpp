/*
 * Reads a provider panel's player API answers into an account state and lists of categories, live
 * channels and films, and builds the API's and the streams' addresses from an account. Every
 * reader goes through parse, which checks size, then nesting, then JSON. The list readers go on
 * through entries and readList, which turn an array or an object keyed by id into entry objects
 * and hand each to a per-type lambda that fills and keeps or drops it. A failure leaves `value`
 * empty with `problem` set, but a list cut at maxEntries carries both. The loose helpers accept
 * the panels' mixed typing.
 */
#include "sources/ProviderApi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>
#include <climits>
#include <cmath>

namespace quorvi {

namespace {

// Numbers beyond this are no ids, counts or times a panel sends.
constexpr double kLargestNumber = 9.0e15;

// Bools give 1/0, and "true"/"false" in any case do too. Integer strings are taken whole; other
// numeric strings and doubles are truncated toward zero, so "12.7" gives 12 and -3.9 gives -3.
// Null, arrays and objects give nothing.
std::optional<qint64> looseNumber(const QJsonValue& v) {
    double d = 0;
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isBool()) {
        return v.toBool() ? 1 : 0;
    } else if (v.isString()) {
        const QString s = v.toString().trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0) return 1;
        if (s.compare(u"false", Qt::CaseInsensitive) == 0) return 0;
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (ok) return n;
        d = s.toDouble(&ok);
        if (!ok) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // The bound applies to doubles only and keeps the cast below well inside qint64; integer
    // strings were already returned above.
    if (!std::isfinite(d) || d > kLargestNumber || d < -kLargestNumber) return std::nullopt;
    return static_cast<qint64>(d);
}

int looseInt(const QJsonValue& v, int fallback = 0) {
    const std::optional<qint64> n = looseNumber(v);
    // Anything outside int, such as "3000000000", gives the fallback rather than a wrapped value.
    if (!n || *n > INT_MAX || *n < INT_MIN) return fallback;
    return static_cast<int>(*n);
}

// Numbers and bools are written as integers, so 7.0 gives "7" and true gives "1"; null, arrays and
// objects give an empty text.
QString looseText(const QJsonValue& v, int maxLength) {
    QString s;
    if (v.isString())
        s = v.toString();
    else if (v.isDouble() || v.isBool())
        s = looseNumber(v) ? QString::number(*looseNumber(v)) : QString();
    // Control characters never reach a label or a path.
    s.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    // Control characters are removed first, then the text is trimmed and cut, so the cut never
    // counts them.
    return s.trimmed().left(maxLength);
}

// How deeply the text nests, read without parsing it; -1 when it goes past
// `limit`.
int nesting(const QByteArray& json, int limit) {
    // Brackets inside strings are not counted, and a backslash-escaped quote does not end a
    // string. With a limit of 16, the seventeenth nested opening bracket returns -1 at once
    // without reading on.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return -1;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return depth;
}

template <typename T>
std::optional<QJsonDocument> parse(const QByteArray& json, const ProviderLimits& limits,
                                   ProviderAnswer<T>& answer) {
    // Size is checked before the nesting scan so that the scan itself only ever walks a bounded
    // text, and nesting is checked before fromJson so the parser never goes deeper than maxDepth.
    if (json.size() > limits.maxBytes) {
        answer.problem = QStringLiteral("服务商的回答太大");
        return std::nullopt;
    }
    if (nesting(json, limits.maxDepth) < 0) {
        answer.problem = QStringLiteral("服务商的回答层次太深");
        return std::nullopt;
    }
    // Some panels answer a bare null for an empty list.
    if (json.trimmed() == "null") return QJsonDocument();
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        answer.problem = QStringLiteral("服务商的回答无法读取");
        return std::nullopt;
    }
    return doc;
}

// A list's entries: an array, or an object of entries keyed by id (some
// panels send that); an empty object or null is an empty list.
template <typename T>
std::optional<std::vector<QJsonObject>> entries(const QByteArray& json,
                                                const ProviderLimits& limits,
                                                ProviderAnswer<T>& answer) {
    const std::optional<QJsonDocument> doc = parse(json, limits, answer);
    if (!doc) return std::nullopt;
    std::vector<QJsonValue> values;
    if (doc->isArray()) {
        for (const QJsonValue& v : doc->array()) values.push_back(v);
    } else if (doc->isObject()) {
        const QJsonObject o = doc->object();
        // An object carrying user_info is the panel's account answer given in place of a list, and
        // it is reported as the account failing verification.
        if (o.contains(QStringLiteral("user_info"))) {
            answer.problem = QStringLiteral("账号没有通过验证");
            return std::nullopt;
        }
        for (const QJsonValue& v : o) values.push_back(v);
    } else if (!doc->isNull()) {
        answer.problem = QStringLiteral("服务商的回答无法读取");
        return std::nullopt;
    }
    std::vector<QJsonObject> out;
    for (const QJsonValue& v : values) {
        // Entries that are not objects are skipped and do not count toward maxEntries.
        if (!v.isObject()) continue;
        // With maxEntries 2 and three object entries, two are kept and the problem is set. The cut
        // list is still returned, so the caller gets both a value and a problem.
        if (int(out.size()) >= limits.maxEntries) {
            answer.problem = QStringLiteral("条目太多，只读取了前%1个").arg(limits.maxEntries);
            break;
        }
        out.push_back(v.toObject());
    }
    return out;
}

QString pathPart(const QString& text) {
    // Everything but letters, digits and -._~ is percent-encoded, so a '/', '&' or '=' in a user
    // or password stays inside its own path segment or query value.
    return QString::fromUtf8(QUrl::toPercentEncoding(text));
}

// A film's container as a path may carry it.
QString extensionOf(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    // "MKV" becomes "mkv". An empty text, one longer than eight characters, or one with any other
    // character, such as "../x", becomes "mp4".
    return plain.match(text).hasMatch() ? text.toLower() : QStringLiteral("mp4");
}

// A list's entries read one by one; `read` fills an entry and says whether
// it is kept.
template <typename T, typename Read>
ProviderAnswer<std::vector<T>> readList(const QByteArray& json, const ProviderLimits& limits,
                                        Read read) {
    ProviderAnswer<std::vector<T>> answer;
    const auto list = entries(json, limits, answer);
    if (!list) return answer;
    std::vector<T> out;
    for (const QJsonObject& o : *list) {
        T entry;
        if (read(o, entry)) out.push_back(std::move(entry));
    }
    // The value is set even when every entry was dropped, so an empty list is a good read, not a
    // failure.
    answer.value = std::move(out);
    return answer;
}

// A stream's id and name; false when either is missing (the entry is dropped).
bool readStream(const QJsonObject& o, int maxLength, qint64& id, QString& name) {
    const std::optional<qint64> number = looseNumber(o.value(QStringLiteral("stream_id")));
    name = looseText(o.value(QStringLiteral("name")), maxLength);
    // A stream_id of zero or below, or one that cannot be read as a number, drops the entry just
    // as a missing name does.
    if (!number || *number <= 0 || name.isEmpty()) return false;
    id = *number;
    return true;
}

}  // namespace

std::optional<ProviderAccount> accountFromListAddress(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") return std::nullopt;
    QString path = address.path();
    // The path must end in "/get.php"; the scheme is compared in lower case, so "HTTP" is accepted
    // too.
    if (!path.endsWith(QStringLiteral("/get.php"))) return std::nullopt;
    const QUrlQuery query(address);
    ProviderAccount account;
    account.user = query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded);
    account.password = query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
    if (account.user.isEmpty() || account.password.isEmpty()) return std::nullopt;
    path.chop(int(QStringLiteral("get.php").size()));
    account.server =
        address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    account.server.setPath(path);
    return account;
}

QUrl playerApiAddress(const ProviderAccount& account, const QString& action) {
    QUrl url = account.server;
    QString base = url.path();
    // The slash is added only when missing, so both an empty path and "/x/" lead to a single slash
    // before player_api.php.
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    url.setPath(base + QStringLiteral("player_api.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("username"), pathPart(account.user));
    query.addQueryItem(QStringLiteral("password"), pathPart(account.password));
    if (!action.isEmpty()) query.addQueryItem(QStringLiteral("action"), pathPart(action));
    url.setQuery(query);
    return url;
}

static QString streamAddress(const ProviderAccount& account, const QString& kind, qint64 id,
                             const QString& ext) {
    QString base = account.server.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return base + kind + QLatin1Char('/') + pathPart(account.user) + QLatin1Char('/') +
           pathPart(account.password) + QLatin1Char('/') + QString::number(id) + QLatin1Char('.') +
           extensionOf(ext);
}

QString liveStreamAddress(const ProviderAccount& account, qint64 streamId, const QString& ext) {
    return streamAddress(account, QStringLiteral("live"), streamId, ext);
}

QString movieAddress(const ProviderAccount& account, qint64 streamId, const QString& ext) {
    return streamAddress(account, QStringLiteral("movie"), streamId, ext);
}

ProviderAnswer<AccountState> readAccountState(const QByteArray& json,
                                              const ProviderLimits& limits) {
    ProviderAnswer<AccountState> answer;
    const std::optional<QJsonDocument> doc = parse(json, limits, answer);
    if (!doc) return answer;
    const QJsonObject user = doc->object().value(QStringLiteral("user_info")).toObject();
    // A document that is not an object makes object() empty, so a missing or empty user_info
    // covers arrays and null alike.
    if (!doc->isObject() || user.isEmpty()) {
        answer.problem = QStringLiteral("这不是服务商账号的回答");
        return answer;
    }
    const int n = limits.maxTextLength;
    AccountState s;
    // auth counts as given only when it reads as exactly 1, so 1, "1" and true all qualify.
    s.authorised = looseInt(user.value(QStringLiteral("auth"))) == 1;
    s.status = looseText(user.value(QStringLiteral("status")), n);
    const std::optional<qint64> expires = looseNumber(user.value(QStringLiteral("exp_date")));
    // An exp_date of zero, below zero or missing leaves `expires` empty, which the state treats as
    // having no end.
    if (expires && *expires > 0) s.expires = expires;
    // Negative connection counts from a panel are read as 0, the same as "not said".
    s.maxConnections = std::max(0, looseInt(user.value(QStringLiteral("max_connections"))));
    s.activeConnections = std::max(0, looseInt(user.value(QStringLiteral("active_cons"))));
    for (const QJsonValue& f : user.value(QStringLiteral("allowed_output_formats")).toArray()) {
        const QString format = looseText(f, 16);
        // Each format is cut to 16 characters, and entries that read as empty are skipped.
        if (!format.isEmpty()) s.formats << format;
    }
    // A missing server_info gives empty texts and zero ports rather than a failure.
    const QJsonObject server = doc->object().value(QStringLiteral("server_info")).toObject();
    s.serverUrl = looseText(server.value(QStringLiteral("url")), n);
    s.serverPort = looseInt(server.value(QStringLiteral("port")));
    s.serverHttpsPort = looseInt(server.value(QStringLiteral("https_port")));
    s.serverProtocol = looseText(server.value(QStringLiteral("server_protocol")), 16);
    answer.value = s;
    return answer;
}

ProviderAnswer<std::vector<ProviderCategory>> readCategories(const QByteArray& json,
                                                             const ProviderLimits& limits) {
    return readList<ProviderCategory>(json, limits, [&](const QJsonObject& o, ProviderCategory& c) {
        // Category ids are cut to 64 characters, the same bound the streams use for their
        // category_id, so the two stay comparable.
        c.id = looseText(o.value(QStringLiteral("category_id")), 64);
        c.name = looseText(o.value(QStringLiteral("category_name")), limits.maxTextLength);
        if (c.id.isEmpty()) return false;
        // A category without a name is shown under its id; one without an id is dropped.
        if (c.name.isEmpty()) c.name = c.id;
        return true;
    });
}

ProviderAnswer<std::vector<ProviderLiveStream>> readLiveStreams(const QByteArray& json,
                                                                const ProviderLimits& limits) {
    const int n = limits.maxTextLength;
    return readList<ProviderLiveStream>(
        json, limits, [n](const QJsonObject& o, ProviderLiveStream& s) {
            if (!readStream(o, n, s.id, s.name)) return false;
            s.categoryId = looseText(o.value(QStringLiteral("category_id")), 64);
            s.logo = looseText(o.value(QStringLiteral("stream_icon")), n);
            s.epgChannelId = looseText(o.value(QStringLiteral("epg_channel_id")), n);
            s.number = std::max(0, looseInt(o.value(QStringLiteral("num"))));
            // Only a tv_archive that reads as exactly 1 marks the archive; archive days below zero
            // become 0.
            s.archive = looseInt(o.value(QStringLiteral("tv_archive"))) == 1;
            s.archiveDays = std::max(0, looseInt(o.value(QStringLiteral("tv_archive_duration"))));
            return true;
        });
}

ProviderAnswer<std::vector<ProviderFilm>> readFilms(const QByteArray& json,
                                                    const ProviderLimits& limits) {
    const int n = limits.maxTextLength;
    return readList<ProviderFilm>(json, limits, [n](const QJsonObject& o, ProviderFilm& f) {
        if (!readStream(o, n, f.id, f.name)) return false;
        f.categoryId = looseText(o.value(QStringLiteral("category_id")), 64);
        f.logo = looseText(o.value(QStringLiteral("stream_icon")), n);
        // The extension is cut to 16 characters before extensionOf, which gives "mp4" for anything
        // unusable.
        f.extension = extensionOf(looseText(o.value(QStringLiteral("container_extension")), 16));
        return true;
    });
}

}  // namespace quorvi
