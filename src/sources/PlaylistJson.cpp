/*
 * Renders a parsed channel list as one JSON object. channelJson flattens each channel into a fixed
 * set of keys, reading the guide and archive extras through the reference extrasOrEmpty returns.
 * playlistJson adds the title, groups and guide addresses and appends the channels in list order.
 */
#include "sources/PlaylistJson.h"

#include <QJsonArray>

namespace quorvi {

namespace {

QJsonObject channelJson(const Channel& c) {
    const ChannelExtras& x = c.extrasOrEmpty();
    return {
        {QStringLiteral("name"), c.name},
        {QStringLiteral("link"), c.link},
        {QStringLiteral("group"), c.group},
        {QStringLiteral("tvgId"), c.tvgId},
        {QStringLiteral("tvgName"), c.tvgName},
        {QStringLiteral("tvgLogo"), c.tvgLogo},
        {QStringLiteral("chno"), x.chno},
        {QStringLiteral("referrer"), c.referrer},
        {QStringLiteral("userAgent"), c.userAgent},
        {QStringLiteral("origin"), c.origin},
        {QStringLiteral("cookie"), c.cookie},
        {QStringLiteral("headers"), QJsonArray::fromStringList(c.headers)},
        {QStringLiteral("tvgShift"), x.tvgShift},
        {QStringLiteral("catchup"), x.catchup},
        {QStringLiteral("catchupType"), x.catchupType},
        {QStringLiteral("catchupDays"), x.catchupDays},
        {QStringLiteral("catchupSource"), x.catchupSource},
        {QStringLiteral("timeshift"), x.timeshift},
        {QStringLiteral("tvgRec"), x.tvgRec},
    };
}

}  // namespace

QJsonObject playlistJson(const Playlist& list, const QString& problem) {
    QJsonObject out;
    // Any non-empty problem counts as a refusal even when the list has content. printList passes a
    // parsed stream's list along with its problem, and its title and channels are then left out.
    // Every key but "problem" is still written, so the object keeps one shape.
    const bool refused = !problem.isEmpty();
    out.insert(QStringLiteral("title"), refused ? QString() : list.title);
    out.insert(QStringLiteral("groups"),
               QJsonArray::fromStringList(refused ? QStringList() : list.groups));
    out.insert(QStringLiteral("guides"),
               QJsonArray::fromStringList(refused ? QStringList() : list.guideAddresses));
    if (refused) out.insert(QStringLiteral("problem"), problem);
    QJsonArray channels;
    if (!refused)
        for (const Channel& c : list.channels) channels.append(channelJson(c));
    out.insert(QStringLiteral("channels"), channels);
    return out;
}

}  // namespace quorvi
