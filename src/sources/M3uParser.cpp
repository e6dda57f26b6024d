/*
 * Parses M3U channel lists from raw bytes into a Playlist. parseM3u refuses binary data, decodes
 * the text (by BOM, UTF-8, or GB18030 when UTF-8 clearly fails), and accepts only an #EXTM3U list
 * or a bare list of links. It then walks the lines: tag lines fill a pending #EXTINF record, an
 * EntryHeaders set and a group, and each link line turns them into one Channel, plus one for each
 * further '#'-joined link, and then resets them. An HLS-only tag stops the walk and makes the
 * result a single stream entry that plays the list's own address.
 */
#include "sources/M3uParser.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <optional>

namespace quorvi {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool isControl(QChar c) {
    const char16_t u = c.unicode();
    // C0 controls, DEL and the C1 range. A tab counts, so optionValue drops a whole value with an
    // inner tab; edge tabs are trimmed first.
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

// The same with one pair of enclosing quotes removed.
QString unquotedOptionValue(QStringView value) {
    value = value.trimmed();
    // Only a matching pair is stripped: "x" in quotes gives x, while a value opening with a double
    // quote and closing with a single one keeps both.
    if (value.size() >= 2 &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return optionValue(value);
}

// A header name: an HTTP token.
bool isHeaderName(QStringView name) {
    if (name.isEmpty()) return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                        (u >= '0' && u <= '9') || QStringView(u"!#$%&'*+-.^_`|~").contains(c);
        if (!ok) return false;
    }
    return true;
}

// Where a header was given; a lower value is the stronger form.
enum class HeaderForm { VlcOption, ExtHttp, KodiProperty, LinkSuffix, ExtInfAttribute };

// The request headers one entry gathers from the lines before its link.
class EntryHeaders {
  public:
    // `name` is matched without regard to case; "referrer" is the Referer
    // header. A value holding control characters is dropped.
    void set(QStringView name, QStringView value, HeaderForm form) {
        // A blank value is ignored before anything else, so it never overrides an earlier header.
        if (value.trimmed().isEmpty()) return;
        name = name.trimmed();
        if (name.compare(QLatin1StringView("referrer"), Qt::CaseInsensitive) == 0)
            name = u"Referer";
        const QString v = optionValue(value);
        if (!isHeaderName(name) || v.isEmpty()) return;
        for (Header& h : headers_) {
            if (h.name.compare(name, Qt::CaseInsensitive) != 0) continue;
            // Names match without case. A header of equal or stronger (lower) form replaces the
            // kept one, name spelling included; a weaker one is ignored. For example, a #EXTVLCOPT
            // Referer beats a link-suffix Referer.
            if (form <= h.form) h = {name.toString(), v, form};
            return;
        }
        headers_.push_back({name.toString(), v, form});
    }

    // "k=v&k=v" with percent-encoded names and values.
    void setEncoded(QStringView pairs, HeaderForm form) {
        for (QStringView pair : pairs.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            // Example: "X-Token=a%26b&=v&y" gives X-Token "a&b". "=v" has an empty name and "y" no
            // '=', so both are skipped; decoding after the split lets values carry '&'.
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            if (eq <= 0) continue;
            set(QUrl::fromPercentEncoding(pair.left(eq).toUtf8()),
                QUrl::fromPercentEncoding(pair.mid(eq + 1).toUtf8()), form);
        }
    }

    void applyTo(Channel& c) const {
        for (const Header& h : headers_) {
            // Four names fill the channel's own fields; any other is appended as "Name: value", in
            // the order first set.
            if (isName(h.name, "referer"))
                c.referrer = h.value;
            else if (isName(h.name, "user-agent"))
                c.userAgent = h.value;
            else if (isName(h.name, "origin"))
                c.origin = h.value;
            else if (isName(h.name, "cookie"))
                c.cookie = h.value;
            else
                c.headers.append(h.name + QStringLiteral(": ") + h.value);
        }
    }

    void clear() { headers_.clear(); }

  private:
    struct Header {
        QString name;
        QString value;
        HeaderForm form;
    };
    static bool isName(const QString& name, const char* wanted) {
        return name.compare(QLatin1StringView(wanted), Qt::CaseInsensitive) == 0;
    }
    std::vector<Header> headers_;
};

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
    // The prefix test rejects most lines cheaply; tags match as prefixes, so "#EXT-X-MAP:URI=…"
    // counts.
    if (!line.startsWith(QLatin1StringView("#EXT-X-"), Qt::CaseInsensitive)) return false;
    for (const auto& t : tags)
        if (startsWithTag(line, t)) return true;
    return false;
}

// A URI with a scheme ("http://", "rtmp://", "file:///") is taken as it is;
// anything else is resolved against the list's address.
bool hasScheme(QStringView uri) {
    const qsizetype colon = uri.indexOf(QLatin1Char(':'));
    // No colon, or one at the start, means no scheme. "C:\a" counts as having the one-letter
    // scheme C.
    if (colon <= 0) return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = uri[i];
        // The first character must be a letter and the rest letters, digits, '+', '-' or '.'; the
        // 0x7F test refuses non-ASCII letters.
        const bool ok = c.isLetter() || (i > 0 && (c.isDigit() || c == QLatin1Char('+') ||
                                                   c == QLatin1Char('-') || c == QLatin1Char('.')));
        if (!ok || c.unicode() > 0x7F) return false;
    }
    return true;
}

QString resolvedLink(QStringView uri, const QUrl& base) {
    // With an empty base, a relative link is returned as written.
    if (hasScheme(uri) || base.isEmpty()) return uri.toString();
    return base.resolved(QUrl(uri.toString())).toString();
}

// An absolute link: a scheme, "://" and no spaces ("udp://@239.0.0.1:1234",
// "file:///srv/a.ts").
bool isAbsoluteLink(QStringView line) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // hasScheme is tested first, so colon is positive when mid uses it; "mailto:x" fails for
    // lacking "//".
    if (!hasScheme(line) || !line.mid(colon).startsWith(QLatin1StringView("://"))) return false;
    for (QChar c : line)
        if (c.isSpace()) return false;
    return true;
}

// A link line without its "|Header=value&…" suffix.
QStringView linkPart(QStringView line) {
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    // Only text before the first '|' is the link, trimmed again since a space may precede the bar.
    return bar < 0 ? line : line.left(bar).trimmed();
}

// The links of a link line that joins several with "#" ("http://a/1#http://b/2":
// one channel's sources). A "#" splits only where an absolute link follows it,
// since it also starts a link's fragment.
QVarLengthArray<QStringView, 4> joinedLinks(QStringView link) {
    QVarLengthArray<QStringView, 4> parts;
    qsizetype start = 0;
    for (qsizetype hash = link.indexOf(QLatin1Char('#')); hash >= 0;
         hash = link.indexOf(QLatin1Char('#'), hash + 1)) {
        const QStringView next = link.mid(hash + 1);
        const qsizetype colon = next.indexOf(QLatin1Char(':'));
        if (!hasScheme(next) || !next.mid(colon).startsWith(QLatin1StringView("://"))) continue;
        parts.append(link.mid(start, hash - start));
        start = hash + 1;
    }
    // The last part is always added, so a link without a joining '#' gives exactly one part.
    parts.append(link.mid(start));
    return parts;
}

struct ExtInf {
    QString title;
    QString tvgId, tvgName, tvgLogo, group;
    std::shared_ptr<ChannelExtras> extras;  // made at the first such attribute
    QString referrer, userAgent;            // as written: checked when the entry takes them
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
        // A comma at an attribute boundary ends the attributes.
        if (rest[i] == QLatin1Char(',')) return i + 1;
        const qsizetype keyStart = i;
        // A key stops at '=', a comma or a space; a key without '=' gets an empty value.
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
                    // Example: key="a, b,Title gives the value `a, b`, then the title "Title".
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
    // When no comma is found, n is returned and callers then see no title.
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
    // Entries without any of these attributes keep a null extras pointer.
    const auto extra = [&info]() -> ChannelExtras& {
        if (!info.extras) info.extras = std::make_shared<ChannelExtras>();
        return *info.extras;
    };
    const qsizetype title =
        scanAttributes(rest, [&info, &extra](QStringView key, QStringView value) {
            // Unknown keys are ignored; a repeated key keeps its last value.
            if (isKey(key, "tvg-id"))
                info.tvgId = withoutControls(value);
            else if (isKey(key, "tvg-name"))
                info.tvgName = withoutControls(value);
            else if (isKey(key, "tvg-logo"))
                info.tvgLogo = withoutControls(value);
            else if (isKey(key, "group-title"))
                info.group = withoutControls(value).trimmed();
            else if (isKey(key, "http-referrer") || isKey(key, "http-referer") ||
                     isKey(key, "referrer"))
                info.referrer = value.toString();
            else if (isKey(key, "http-user-agent") || isKey(key, "user-agent"))
                info.userAgent = value.toString();
            else if (isKey(key, "tvg-chno"))
                extra().chno = withoutControls(value).trimmed();
            else if (isKey(key, "tvg-shift"))
                extra().tvgShift = withoutControls(value).trimmed();
            else if (isKey(key, "catchup"))
                extra().catchup = withoutControls(value).trimmed();
            else if (isKey(key, "catchup-type"))
                extra().catchupType = withoutControls(value).trimmed();
            else if (isKey(key, "catchup-days"))
                extra().catchupDays = withoutControls(value).trimmed();
            else if (isKey(key, "catchup-source"))
                extra().catchupSource = withoutControls(value).trimmed();
            else if (isKey(key, "timeshift"))
                extra().timeshift = withoutControls(value).trimmed();
            else if (isKey(key, "tvg-rec"))
                extra().tvgRec = withoutControls(value).trimmed();
        });
    // The title is everything after the comma, commas included; with no comma it stays empty, and
    // parseM3u falls back to tvg-name, then the link.
    if (title < rest.size()) info.title = withoutControls(rest.mid(title).trimmed());
    return info;
}

// "#EXTM3U url-tvg="a,b" tvg-shift=+8": the list's guides and their shift.
void parseHeader(QStringView line, const QUrl& base, Playlist& out) {
    // mid(7) skips "#EXTM3U".
    scanAttributes(line.mid(7), [&](QStringView key, QStringView value) {
        if (isKey(key, "url-tvg") || isKey(key, "x-tvg-url")) {
            // Several guides need a quoted value, since an unquoted comma ends the attributes;
            // each one is resolved and kept once, in order.
            for (QStringView part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString address = resolvedLink(withoutControls(part).trimmed(), base);
                if (!address.isEmpty() && !out.guideAddresses.contains(address))
                    out.guideAddresses.append(address);
            }
        } else if (isKey(key, "tvg-shift")) {
            bool ok = false;
            const double hours = value.trimmed().toDouble(&ok);
            // A shift that is not a number or lies outside ±24 hours leaves guideShiftHours
            // unchanged.
            if (ok && hours >= -24 && hours <= 24) out.guideShiftHours = hours;
        }
    });
}

QString nameFromLink(const QString& link) {
    const QUrl url(link);
    const QString file = url.fileName();
    return withoutControls(file.isEmpty() ? link : file);
}

// Whether bytes that are not valid UTF-8 still mostly are: a few bad bytes in
// a UTF-8 list, not a list in another encoding (GB18030 text is valid UTF-8
// only here and there).
bool mostlyUtf8(QByteArrayView data) {
    qsizetype good = 0, bad = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // A byte that starts no valid sequence (C0, C1, F5 and above, or a stray continuation
        // byte) counts as one bad byte; ASCII counts as neither good nor bad.
        const int length = c >= 0xC2 && c <= 0xDF   ? 2
                           : c >= 0xE0 && c <= 0xEF ? 3
                           : c >= 0xF0 && c <= 0xF4 ? 4
                                                    : 0;
        bool ok = length > 0 && i + length <= n;
        for (int k = 1; ok && k < length; ++k) ok = (p[i + k] & 0xC0) == 0x80;
        if (ok) {
            good += length;
            i += length;
        } else {
            ++bad;
            ++i;
        }
    }
    // 40 good and 10 bad bytes pass (40 >= 40), 40 and 11 fail; plain ASCII with one bad byte
    // fails, since 0 < 4.
    return good >= 4 * bad;
}

// Each line of `text`, trimmed; LF, CRLF and CR alone end a line.
template <typename Line>
void forEachLine(const QString& text, Line line) {
    const QStringView all(text);
    qsizetype pos = 0;
    const qsizetype size = all.size();
    while (pos < size) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), pos);
        if (end < 0) end = size;
        // A CR ends the line too (CRLF, or CR alone); after a CRLF the next
        // "line" is empty.
        const qsizetype cr = all.sliced(pos, end - pos).indexOf(QLatin1Char('\r'));
        if (cr >= 0) end = pos + cr;
        const QStringView l = all.sliced(pos, end - pos).trimmed();
        pos = end + 1;
        // Empty lines never reach `line`; the walk stops when `line` returns false.
        if (!l.isEmpty() && !line(l)) return;
    }
}

// A list without the #EXTM3U header is read when each of its lines that is
// not a comment is a link.
bool isLinkList(const QString& text) {
    bool links = false, other = false;
    forEachLine(text, [&](QStringView line) {
        // Comment lines are skipped, and the walk stops at the first line that is not a link.
        if (line.startsWith(QLatin1Char('#'))) return true;
        if (isAbsoluteLink(linkPart(line)))
            links = true;
        else
            other = true;
        return !other;
    });
    // At least one link is needed, so a file of comments only is refused.
    return links && !other;
}

bool startsWithHeader(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    // Unlike the tag tests below, this is case-sensitive, and leading whitespace is allowed.
    return QStringView(text).mid(i).startsWith(QLatin1StringView("#EXTM3U"));
}

}  // namespace

QString decodePlaylistText(const QByteArray& bytes) {
    QByteArrayView data(bytes);
    // A UTF-16 BOM decides the encoding outright and is not decoded.
    if (data.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless)
            .decode(data.sliced(2));
    if (data.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless)
            .decode(data.sliced(2));
    if (data.startsWith(kUtf8Bom)) data = data.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    // The UTF-8 reading is kept when it is clean or when bad bytes are few; GB18030 is tried only
    // when most of the text is not UTF-8.
    if (!utf8.hasError() || mostlyUtf8(data)) return text;
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    // Without a GB18030 codec on the platform, the flawed UTF-8 reading is returned.
    if (!gb18030.isValid()) return text;
    QString other = gb18030.decode(data);
    return gb18030.hasError() ? text : other;
}

bool looksLikeM3u(const QByteArray& bytes) {
    // A byte test with no decoding: only a UTF-8 BOM and ASCII whitespace are skipped, and the tag
    // is case-sensitive.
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
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    // A NUL in the first 4096 bytes marks binary data, unless a UTF-16 BOM explains the zeros.
    if (!utf16 && bytes.left(4096).contains('\0')) {
        out.problem = QStringLiteral("地址的内容不是文本，不是频道列表");
        return out;
    }
    QString text = decodePlaylistText(bytes);
    // A leading U+FEFF left after decoding would hide #EXTM3U from startsWithHeader.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    if (text.trimmed().isEmpty()) {
        out.problem = QStringLiteral("频道列表是空的");
        return out;
    }
    // Other text is refused; the problem names a web page when "<html" or "<!doctype" appears in
    // its first 1024 characters.
    if (!startsWithHeader(text) && !isLinkList(text)) {
        const QString head = text.left(1024).toLower();
        out.problem = head.contains(QLatin1StringView("<html")) ||
                              head.contains(QLatin1StringView("<!doctype"))
                          ? QStringLiteral("地址返回的是网页，不是频道列表")
                          : QStringLiteral("内容不是频道列表（缺少 #EXTM3U）");
        return out;
    }
    out.kind = PlaylistKind::Channels;
    // Channels are large: made in place, never moved while the list grows.
    out.channels.reserve(size_t(text.count(QLatin1StringView("#EXTINF:"))));

    std::optional<ExtInf> pending;
    std::vector<Channel> joined;  // an entry's further sources
    EntryHeaders headers;
    QString extGroup;
    QSet<QString> seenGroups;
    bool headerSeen = false;
    bool stream = false;
    forEachLine(text, [&](QStringView line) {
        if (line.startsWith(QLatin1Char('#'))) {
            // Only the first #EXTM3U line is the header; later ones fall through and are ignored.
            if (!headerSeen && startsWithTag(line, QLatin1StringView("#EXTM3U"))) {
                headerSeen = true;
                parseHeader(line, base, out);
            } else if (startsWithTag(line, QLatin1StringView("#EXTINF:"))) {
                // A new #EXTINF replaces one still pending, so an #EXTINF without a link is lost,
                // while headers and group gathered before it stay.
                pending = parseExtInf(line);
            } else if (startsWithTag(line, QLatin1StringView("#EXTVLCOPT:"))) {
                const QStringView opt = line.mid(11).trimmed();
                const qsizetype eq = opt.indexOf(QLatin1Char('='));
                // With no '=' the key is empty and matches nothing, so the whole-option value
                // taken from mid(0) goes unused.
                const QStringView key = eq > 0 ? opt.left(eq).trimmed() : QStringView();
                const QString value = unquotedOptionValue(opt.mid(eq + 1));
                if (isKey(key, "http-referrer") || isKey(key, "http-referer"))
                    headers.set(u"Referer", value, HeaderForm::VlcOption);
                else if (isKey(key, "http-user-agent"))
                    headers.set(u"User-Agent", value, HeaderForm::VlcOption);
                else if (isKey(key, "http-origin"))
                    headers.set(u"Origin", value, HeaderForm::VlcOption);
            } else if (startsWithTag(line, QLatin1StringView("#EXTHTTP:"))) {
                // Malformed JSON gives an empty object and sets nothing; values that are not
                // strings are skipped.
                const QJsonDocument json = QJsonDocument::fromJson(line.mid(9).toUtf8());
                const QJsonObject fields = json.object();
                for (auto it = fields.begin(); it != fields.end(); ++it)
                    if (it.value().isString())
                        headers.set(it.key(), it.value().toString(), HeaderForm::ExtHttp);
            } else if (startsWithTag(line, QLatin1StringView("#KODIPROP:"))) {
                const QStringView prop = line.mid(10).trimmed();
                const qsizetype eq = prop.indexOf(QLatin1Char('='));
                const QStringView key = eq > 0 ? prop.left(eq).trimmed() : QStringView();
                if (isKey(key, "inputstream.adaptive.stream_headers") ||
                    isKey(key, "inputstream.adaptive.manifest_headers"))
                    headers.setEncoded(prop.mid(eq + 1).trimmed(), HeaderForm::KodiProperty);
            } else if (startsWithTag(line, QLatin1StringView("#EXTGRP:"))) {
                // The group applies only to the next entry, and only when its #EXTINF has no
                // group-title.
                extGroup = withoutControls(line.mid(8)).trimmed();
            } else if (startsWithTag(line, QLatin1StringView("#PLAYLIST:"))) {
                // The title names the stream entry if an HLS tag turns up later.
                out.title = withoutControls(line.mid(10)).trimmed();
            } else if (isHlsTag(line)) {
                // Returning false ends the walk; the channels so far are discarded below.
                stream = true;
                return false;
            }
            return true;
        }
        // A text line that follows no #EXTINF and is no link (a separator
        // such as "=====news=====") is not a channel.
        const QStringView link = linkPart(line);
        // After an #EXTINF, even a line that is not an absolute link makes an entry: "ch1.ts"
        // resolves against the list's address.
        if (!pending && !isAbsoluteLink(link)) return true;
        // The suffix after the first '|' is read as headers whose form outranks only the #EXTINF
        // attributes.
        if (link.size() < line.size())
            headers.setEncoded(line.mid(line.indexOf(QLatin1Char('|')) + 1),
                               HeaderForm::LinkSuffix);
        const auto links = joinedLinks(link);
        Channel c;
        c.link = resolvedLink(links.first(), base);
        // The link line ends its entry, with its options and group.
        const auto endEntry = [&] {
            pending.reset();
            headers.clear();
            extGroup.clear();
            return true;
        };
        // Text that no address can be read from ("//\"5\",x") is no channel.
        if (c.link.isEmpty()) return endEntry();
        if (pending) {
            // The title wins over tvg-name; when both are empty, the link's file name is used
            // below.
            c.name = pending->title.isEmpty() ? pending->tvgName : pending->title;
            c.tvgId = std::move(pending->tvgId);
            c.tvgName = std::move(pending->tvgName);
            c.tvgLogo = std::move(pending->tvgLogo);
            c.group = pending->group.isEmpty() ? extGroup : std::move(pending->group);
            c.extras = std::move(pending->extras);
            // The raw #EXTINF referrer and user agent enter at the weakest form, so any tag line
            // or link suffix for the same header wins; blanks are ignored.
            headers.set(u"Referer", pending->referrer, HeaderForm::ExtInfAttribute);
            headers.set(u"User-Agent", pending->userAgent, HeaderForm::ExtInfAttribute);
        } else {
            c.group = extGroup;
        }
        if (c.name.isEmpty()) c.name = nameFromLink(c.link);
        headers.applyTo(c);
        // Groups are listed once each, in first-seen order; the empty group is listed too when
        // some channel has none.
        if (!seenGroups.contains(c.group)) {
            seenGroups.insert(c.group);
            out.groups.append(c.group);
        }
        // Further links joined to the first are further sources of the same
        // channel: entries of their own with its name and attributes.
        for (qsizetype i = 1; i < links.size(); ++i) {
            // Each further source copies every field of the first, sharing its extras object, with
            // only the link replaced; an empty resolved link is dropped.
            Channel source = c;
            source.link = resolvedLink(links[i], base);
            if (!source.link.isEmpty()) joined.push_back(std::move(source));
        }
        out.channels.push_back(std::move(c));
        // The entry and then its joined sources are placed one after another, in link order.
        for (Channel& source : joined) out.channels.push_back(std::move(source));
        joined.clear();
        return endEntry();
    });
    // An HLS media or master playlist is not a channel list: it becomes one entry that plays the
    // list's own address, named by #PLAYLIST or from the address.
    if (stream) {
        out.kind = PlaylistKind::Stream;
        out.channels.clear();
        out.groups.clear();
        Channel programme;
        programme.link = base.toString();
        programme.name = out.title.isEmpty() ? playlistNameFor(base) : out.title;
        out.channels.push_back(std::move(programme));
        return out;
    }
    // A list that was accepted but gave no channel becomes NotPlaylist with a problem text.
    if (out.channels.empty()) {
        out.kind = PlaylistKind::NotPlaylist;
        out.problem = QStringLiteral("频道列表里没有频道");
    }
    return out;
}

}  // namespace quorvi
