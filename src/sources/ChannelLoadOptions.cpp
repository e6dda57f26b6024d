/*
 * Turns a channel's request settings into the player's load options: the own-list flag on every
 * channel, referrer and user agent only when set, and Origin, Cookie and the list's other headers
 * gathered into one header-field list that is added only when it is not empty.
 */
#include "sources/ChannelLoadOptions.h"

namespace quorvi {

QVariantMap loadOptionsFor(const Channel& c) {
    QVariantMap options;
    // The player's kOwnListOption: the link may be udp or rtp.
    options.insert(QStringLiteral("own-list"), true);
    if (!c.referrer.isEmpty()) options.insert(QStringLiteral("referrer"), c.referrer);
    if (!c.userAgent.isEmpty()) options.insert(QStringLiteral("user-agent"), c.userAgent);
    QStringList fields;
    if (!c.origin.isEmpty()) fields << QStringLiteral("Origin: ") + c.origin;
    if (!c.cookie.isEmpty()) fields << QStringLiteral("Cookie: ") + c.cookie;
    fields << c.headers;
    if (!fields.isEmpty()) options.insert(QStringLiteral("http-header-fields"), fields);
    return options;
}

}  // namespace quorvi
