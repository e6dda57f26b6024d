/*
 * Sorts an address's answer into a channel list, a stream or neither, using its first bytes and
 * its content type. It also recognises media-file and provider-account addresses by their form.
 * judgeAnswer reduces the content type to its media type and lets parseM3u read the head with no
 * base address. When that gives no list, it falls back on the type and on zero bytes. Every helper
 * is pure and keeps no state.
 */
#include "sources/AddressAnswer.h"

#include <QFileInfo>
#include <QUrlQuery>

#include "sources/M3uParser.h"

namespace quorvi {

namespace {

// The content type without its parameters, in lower case.
QString mediaType(const QString& contentType) {
    // section keeps the text before the first ';', so "Audio/X-MPEGURL; charset=UTF-8" becomes
    // "audio/x-mpegurl"; a type without ';' is kept whole.
    return contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

bool isListType(const QString& type) {
    return type.endsWith(QLatin1StringView("mpegurl")) || type == QLatin1StringView("text/plain");
}

bool isMediaType(const QString& type) {
    // audio/x-mpegurl starts with audio/ yet is a list type, so the list check excludes it here;
    // an empty type matches none of these.
    return type.startsWith(QLatin1StringView("video/")) ||
           (type.startsWith(QLatin1StringView("audio/")) && !isListType(type)) ||
           type == QLatin1StringView("application/octet-stream") ||
           type == QLatin1StringView("application/dash+xml") ||
           type == QLatin1StringView("application/vnd.ms-sstr+xml");
}

bool startsWithHeader(const QByteArray& head) {
    // The BOM U+FEFF is dropped before trimming, because trimmed() would not remove it and the
    // header test would fail.
    QString text = decodePlaylistText(head);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text.trimmed().startsWith(QLatin1StringView("#EXTM3U"));
}

}  // namespace

AddressAnswer judgeAnswer(const QByteArray& head, const QString& contentType) {
    const QString type = mediaType(contentType);
    // An empty body is a stream only when its type says media, e.g. video/mp2t; otherwise it is
    // reported as an empty answer.
    if (head.isEmpty())
        return isMediaType(type)
                   ? AddressAnswer{AddressKind::Stream, {}}
                   : AddressAnswer{AddressKind::NotAList, QStringLiteral("地址的回答是空的")};
    const Playlist read = parseM3u(head, {});
    if (read.kind == PlaylistKind::Stream) return {AddressKind::Stream, {}};
    // A channel list without #EXTM3U at its start still counts when it is served as a list type;
    // under text/html it falls through.
    if (read.kind == PlaylistKind::Channels && (startsWithHeader(head) || isListType(type)))
        return {AddressKind::ChannelList, {}};
    // UTF-16 text has zero bytes beside ASCII characters ("#E" in UTF-16LE is 23 00 45 00), so a
    // UTF-16 BOM exempts the head from the binary test.
    const bool utf16 = head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
    if (isMediaType(type) || (!utf16 && head.contains('\0'))) return {AddressKind::Stream, {}};
    return {AddressKind::NotAList, read.problem.isEmpty()
                                       ? QStringLiteral("内容不是频道列表（缺少 #EXTM3U）")
                                       : read.problem};
}

bool hasMediaExtension(const QUrl& address) {
    static const QStringList kMedia = {
        QStringLiteral("mp4"),  QStringLiteral("m4v"), QStringLiteral("ts"),
        QStringLiteral("m2ts"), QStringLiteral("mts"), QStringLiteral("flv"),
        QStringLiteral("f4v"),  QStringLiteral("mkv"), QStringLiteral("webm"),
        QStringLiteral("avi"),  QStringLiteral("mov"), QStringLiteral("wmv"),
        QStringLiteral("asf"),  QStringLiteral("mpg"), QStringLiteral("mpeg"),
        QStringLiteral("3gp"),  QStringLiteral("rm"),  QStringLiteral("rmvb"),
        QStringLiteral("mp3"),  QStringLiteral("aac"), QStringLiteral("m4a"),
        QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("wav"),
    };
    // Only the path is checked, so a query such as ?f=a.mp4 does not count; the suffix is the text
    // after the last dot, so /a/b.TS gives ts.
    return kMedia.contains(QFileInfo(address.path()).suffix().toLower());
}

bool isProviderAccountAddress(const QUrl& address) {
    if (!address.path().endsWith(QLatin1StringView("/get.php"), Qt::CaseInsensitive)) return false;
    const QUrlQuery query(address);
    return !query.queryItemValue(QStringLiteral("username")).isEmpty() &&
           !query.queryItemValue(QStringLiteral("password")).isEmpty();
}

}  // namespace quorvi
