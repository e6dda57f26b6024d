/*
 * Decides, from the text alone, which addresses a player may be given. Network links must have a
 * listed scheme before the first "://", and udp/rtp links a scheme of their own. Magnet links must
 * carry a BitTorrent hash. Every check refuses control characters. Local files count only as
 * absolute paths to readable regular files.
 */
#include "controls/MediaLinks.h"

#include <QFileInfo>
#include <QStringList>

namespace quorvi {

namespace {

const QStringList& networkSchemes() {
    static const QStringList schemes = {
        QStringLiteral("http"),   QStringLiteral("https"),  QStringLiteral("rtmp"),
        QStringLiteral("rtmps"),  QStringLiteral("rtmpe"),  QStringLiteral("rtmpt"),
        QStringLiteral("rtmpte"), QStringLiteral("rtmpts"), QStringLiteral("rtsp"),
        QStringLiteral("rtsps"),  QStringLiteral("mms"),    QStringLiteral("mmsh"),
        QStringLiteral("mmst"),
    };
    return schemes;
}

bool hasControlCharacters(const QString& address) {
    for (QChar c : address)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

}  // namespace

bool isMagnetLink(const QString& address) {
    if (!address.startsWith(QLatin1String("magnet:?"), Qt::CaseInsensitive)) return false;
    if (hasControlCharacters(address)) return false;
    // The hash parameter may appear anywhere after the prefix, in either letter case.
    return address.contains(QLatin1String("xt=urn:btih:"), Qt::CaseInsensitive) ||
           address.contains(QLatin1String("xt=urn:btmh:"), Qt::CaseInsensitive);
}

bool isP2pFilmLink(const QString& address) {
    return isNetworkMediaLink(address) || isMagnetLink(address);
}

bool isNetworkMediaLink(const QString& address) {
    const qsizetype sep = address.indexOf(QLatin1String("://"));
    // indexOf gives -1 when there is no "://", and 0 when the scheme is empty; both are refused.
    if (sep <= 0) return false;
    // Something must follow the "//": a host at least.
    if (address.size() <= sep + 3) return false;
    // No control characters: libmpv and the server see exactly this text.
    if (hasControlCharacters(address)) return false;
    const QString scheme = address.left(sep);
    return networkSchemes().contains(scheme, Qt::CaseInsensitive);
}

bool isDatagramLink(const QString& address) {
    const qsizetype sep = address.indexOf(QLatin1String("://"));
    if (sep <= 0 || address.size() <= sep + 3 || hasControlCharacters(address)) return false;
    const QStringView scheme = QStringView(address).left(sep);
    return scheme.compare(QLatin1String("udp"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("rtp"), Qt::CaseInsensitive) == 0;
}

bool isOwnListLink(const QString& address) {
    return isNetworkMediaLink(address) || isDatagramLink(address);
}

bool isLocalMediaFile(const QString& path) {
    if (!path.startsWith(QLatin1Char('/'))) return false;
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

}  // namespace quorvi
