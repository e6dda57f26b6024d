/*
 * Classifies new-window links and takes private links apart into an address and a mode letter.
 */
#include "videosite/LinkKinds.h"

namespace quorvi {

namespace {
const QString kPrivatePrefix = QStringLiteral("HEHE://");
}

bool isVideoPageLink(const QString& link) {
    return link.contains(QLatin1String("v_show/id_XM"), Qt::CaseSensitive);
}

bool isPrivateLink(const QString& link) {
    // left() of a shorter link returns the whole link, so links shorter than the prefix are never
    // private.
    return link.left(kPrivatePrefix.size()).toUpper() == kPrivatePrefix;
}

LinkKind linkKind(const QString& link) {
    if (isVideoPageLink(link)) return LinkKind::VideoPage;
    if (isPrivateLink(link)) return LinkKind::PrivateLink;
    return LinkKind::Other;
}

PrivateLink decodePrivateLink(const QString& link, const QString& fillerMarker) {
    PrivateLink out;
    out.mode = link.isEmpty() ? QChar() : link.back().toLower();
    QString body = link;
    // Removes every occurrence, not only the leading one.
    body.remove(kPrivatePrefix, Qt::CaseInsensitive);
    body.chop(1);
    if (!fillerMarker.isEmpty()) body.remove(fillerMarker, Qt::CaseInsensitive);
    out.address = QStringLiteral("http://") + body;
    return out;
}

}  // namespace quorvi
