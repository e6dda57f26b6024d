#include "sources/ChannelLoadOptions.h"

#include "controls/MediaLinks.h"

namespace quorvi {

QVariantMap loadOptionsFor(const Channel& c) {
    QVariantMap options;
    options.insert(QLatin1String(kOwnListOption), true);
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
