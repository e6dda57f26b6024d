#include "sources/M3uParser.h"

#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <optional>

#include "platform/Charset.h"

namespace quorvi {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool isControl(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

QString withoutControls(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!isControl(c)) out.append(c);
    return out;
}

bool hasControls(QStringView text) {
    for (QChar c : text)
        if (isControl(c)) return true;
    return false;
}

// A per-channel option value: dropped whole when it holds control characters.
QString optionValue(QStringView value) {
    value = value.trimmed();
    return hasControls(value) ? QString() : value.toString();
}

bool startsWithTag(QStringView line, QLatin1StringView tag) {
    return line.startsWith(tag, Qt::CaseInsensitive);
}

// Tags that only an HLS playlist carries.
bool isHlsTag(QStringView line) {
    static const QLatin1StringView tags[] = {QLatin1StringView("#EXT-X-TARGETDURATION"),
                                             QLatin1StringView("#EXT-X-STREAM-INF"),
                                             QLatin1StringView("#EXT-X-MEDIA-SEQUENCE"),
                                             QLatin1StringView("#EXT-X-ENDLIST"),
                                             QLatin1StringView("#EXT-X-I-FRAME-STREAM-INF"),
                                             QLatin1StringView("#EXT-X-PLAYLIST-TYPE"),
                                             QLatin1StringView("#EXT-X-MAP"),
                                             QLatin1StringView("#EXT-X-PART-INF")};
    if (!line.startsWith(QLatin1StringView("#EXT-X-"), Qt::CaseInsensitive)) return false;
    for (const auto& t : tags)
        if (startsWithTag(line, t)) return true;
    return false;
}

// A URI with a scheme ("http://", "rtmp://", "file:///") is taken as it is;
// anything else is resolved against the list's address.
bool hasScheme(QStringView uri) {
    const qsizetype colon = uri.indexOf(QLatin1Char(':'));
    if (colon <= 0) return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = uri[i];
        const bool ok = c.isLetter() || (i > 0 && (c.isDigit() || c == QLatin1Char('+') ||
                                                   c == QLatin1Char('-') || c == QLatin1Char('.')));
        if (!ok || c.unicode() > 0x7F) return false;
    }
    return true;
}

QString resolvedLink(QStringView uri, const QUrl& base) {
    if (hasScheme(uri) || base.isEmpty()) return uri.toString();
    return base.resolved(QUrl(uri.toString())).toString();
}

struct ExtInf {
    QString title;
    QString tvgId, tvgName, tvgLogo, group, referrer, userAgent;
};

// Attributes `key="value" key=value` up to the first comma outside quotes;
// `attribute(key, value)` for each. Returns where the title starts after
// that comma (or the end).
template <typename Attribute>
qsizetype scanAttributes(QStringView rest, Attribute attribute) {
    qsizetype i = 0;
    const qsizetype n = rest.size();
    while (i < n) {
        while (i < n && rest[i].isSpace()) ++i;
        if (i >= n) break;
        if (rest[i] == QLatin1Char(',')) return i + 1;
        const qsizetype keyStart = i;
        while (i < n && rest[i] != QLatin1Char('=') && rest[i] != QLatin1Char(',') &&
               !rest[i].isSpace())
            ++i;
        const QStringView key = rest.mid(keyStart, i - keyStart);
        QStringView value;
        if (i < n && rest[i] == QLatin1Char('=')) {
            ++i;
            if (i < n && (rest[i] == QLatin1Char('"') || rest[i] == QLatin1Char('\''))) {
                const QChar quote = rest[i++];
                const qsizetype end = rest.indexOf(quote, i);
                if (end < 0) {
                    // An unclosed quote: the title follows the last comma.
                    const qsizetype comma = rest.lastIndexOf(QLatin1Char(','));
                    value = comma > i ? rest.mid(i, comma - i) : rest.mid(i);
                    i = comma > i ? comma : n;
                } else {
                    value = rest.mid(i, end - i);
                    i = end + 1;
                }
            } else {
                const qsizetype start = i;
                while (i < n && rest[i] != QLatin1Char(',') && !rest[i].isSpace()) ++i;
                value = rest.mid(start, i - start);
            }
        }
        attribute(key, value);
    }
    return n;
}

bool isKey(QStringView key, const char* name) {
    return key.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0;
}

// "#EXTINF:-1 key="value" key=value,Title, with commas" — attributes up to
// the first comma outside quotes, the title after it.
ExtInf parseExtInf(QStringView line) {
    ExtInf info;
    QStringView rest = line.mid(8);  // after "#EXTINF:"
    qsizetype i = 0;
    // The duration.
    while (i < rest.size() && rest[i] != QLatin1Char(',') && !rest[i].isSpace()) ++i;
    rest = rest.mid(i);
    const qsizetype title = scanAttributes(rest, [&info](QStringView key, QStringView value) {
        if (isKey(key, "tvg-id"))
            info.tvgId = withoutControls(value);
        else if (isKey(key, "tvg-name"))
            info.tvgName = withoutControls(value);
        else if (isKey(key, "tvg-logo"))
            info.tvgLogo = withoutControls(value);
        else if (isKey(key, "group-title"))
            info.group = withoutControls(value).trimmed();
        else if (isKey(key, "http-referrer") || isKey(key, "http-referer"))
            info.referrer = optionValue(value);
        else if (isKey(key, "http-user-agent"))
            info.userAgent = optionValue(value);
    });
    if (title < rest.size()) info.title = withoutControls(rest.mid(title).trimmed());
    return info;
}

// "#EXTM3U url-tvg="a,b" tvg-shift=+8": the list's guides and their shift.
void parseHeader(QStringView line, const QUrl& base, Playlist& out) {
    scanAttributes(line.mid(7), [&](QStringView key, QStringView value) {
        if (isKey(key, "url-tvg") || isKey(key, "x-tvg-url")) {
            for (QStringView part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString address = resolvedLink(withoutControls(part).trimmed(), base);
                if (!address.isEmpty() && !out.guideAddresses.contains(address))
                    out.guideAddresses.append(address);
            }
        } else if (isKey(key, "tvg-shift")) {
            bool ok = false;
            const double hours = value.trimmed().toDouble(&ok);
            if (ok && hours >= -24 && hours <= 24) out.guideShiftHours = hours;
        }
    });
}

QString nameFromLink(const QString& link) {
    const QUrl url(link);
    const QString file = url.fileName();
    return withoutControls(file.isEmpty() ? link : file);
}

}  // namespace

QString decodePlaylistText(const QByteArray& bytes) {
    QByteArrayView data(bytes);
    if (data.startsWith(kUtf8Bom)) data = data.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError()) return text;
    return textFromGbk(data.toByteArray());
}

bool looksLikeM3u(const QByteArray& bytes) {
    QByteArrayView data(bytes);
    if (data.startsWith(kUtf8Bom)) data = data.sliced(3);
    qsizetype i = 0;
    while (i < data.size() &&
           (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.sliced(i).startsWith("#EXTM3U");
}

QString playlistNameFor(const QUrl& address) {
    const QString base = QFileInfo(address.path()).completeBaseName();
    if (!base.isEmpty()) return base;
    return address.host().isEmpty() ? address.toString() : address.host();
}

Playlist parseM3u(const QByteArray& bytes, const QUrl& base) {
    Playlist out;
    if (QByteArrayView(bytes).startsWith(kUtf8Bom) ? bytes.mid(3).trimmed().isEmpty()
                                                   : bytes.trimmed().isEmpty()) {
        out.problem = QStringLiteral("频道列表是空的");
        return out;
    }
    if (bytes.left(4096).contains('\0')) {
        out.problem = QStringLiteral("地址的内容不是文本，不是频道列表");
        return out;
    }
    if (!looksLikeM3u(bytes)) {
        const QByteArray head = bytes.left(1024).toLower();
        out.problem = head.contains("<html") || head.contains("<!doctype")
                          ? QStringLiteral("地址返回的是网页，不是频道列表")
                          : QStringLiteral("内容不是频道列表（缺少 #EXTM3U）");
        return out;
    }
    const QString text = decodePlaylistText(bytes);
    out.kind = PlaylistKind::Channels;

    std::optional<ExtInf> pending;
    QString optReferrer, optUserAgent, extGroup;
    QSet<QString> seenGroups;
    bool headerSeen = false;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0) end = size;
        QStringView line = QStringView(text).mid(pos, end - pos).trimmed();
        pos = end + 1;
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1Char('#'))) {
            if (!headerSeen && startsWithTag(line, QLatin1StringView("#EXTM3U"))) {
                headerSeen = true;
                parseHeader(line, base, out);
            } else if (startsWithTag(line, QLatin1StringView("#EXTINF:"))) {
                pending = parseExtInf(line);
            } else if (startsWithTag(line, QLatin1StringView("#EXTVLCOPT:"))) {
                const QStringView opt = line.mid(11).trimmed();
                const qsizetype eq = opt.indexOf(QLatin1Char('='));
                if (eq > 0) {
                    const QStringView key = opt.left(eq).trimmed();
                    if (key.compare(QLatin1StringView("http-referrer"), Qt::CaseInsensitive) == 0 ||
                        key.compare(QLatin1StringView("http-referer"), Qt::CaseInsensitive) == 0)
                        optReferrer = optionValue(opt.mid(eq + 1));
                    else if (key.compare(QLatin1StringView("http-user-agent"),
                                         Qt::CaseInsensitive) == 0)
                        optUserAgent = optionValue(opt.mid(eq + 1));
                }
            } else if (startsWithTag(line, QLatin1StringView("#EXTGRP:"))) {
                extGroup = withoutControls(line.mid(8)).trimmed();
            } else if (startsWithTag(line, QLatin1StringView("#PLAYLIST:"))) {
                out.title = withoutControls(line.mid(10)).trimmed();
            } else if (isHlsTag(line)) {
                out.kind = PlaylistKind::Stream;
                out.channels.clear();
                out.groups.clear();
                Channel stream;
                stream.link = base.toString();
                stream.name = out.title.isEmpty() ? playlistNameFor(base) : out.title;
                out.channels.push_back(std::move(stream));
                return out;
            }
            continue;
        }
        Channel c;
        c.link = resolvedLink(line, base);
        if (pending) {
            c.name = pending->title.isEmpty() ? pending->tvgName : pending->title;
            c.tvgId = std::move(pending->tvgId);
            c.tvgName = std::move(pending->tvgName);
            c.tvgLogo = std::move(pending->tvgLogo);
            c.group = pending->group.isEmpty() ? extGroup : std::move(pending->group);
            c.referrer = pending->referrer;
            c.userAgent = pending->userAgent;
        } else {
            c.group = extGroup;
        }
        if (c.name.isEmpty()) c.name = nameFromLink(c.link);
        if (!optReferrer.isEmpty()) c.referrer = optReferrer;
        if (!optUserAgent.isEmpty()) c.userAgent = optUserAgent;
        if (!seenGroups.contains(c.group)) {
            seenGroups.insert(c.group);
            out.groups.append(c.group);
        }
        out.channels.push_back(std::move(c));
        pending.reset();
        optReferrer.clear();
        optUserAgent.clear();
        extGroup.clear();
    }
    if (out.channels.empty()) {
        out.kind = PlaylistKind::NotPlaylist;
        out.problem = QStringLiteral("频道列表里没有频道");
    }
    return out;
}

}  // namespace quorvi
