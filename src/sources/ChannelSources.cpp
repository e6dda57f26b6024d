#include "sources/ChannelSources.h"

#include <QHash>

#include "sources/ChannelNames.h"

namespace quorvi {

QString channelShownName(const Channel& first) {
    return withoutSourceMark(first.name);
}

QString channelSourceKey(const Channel& first) {
    const QString id = first.tvgId.trimmed().toCaseFolded();
    if (!id.isEmpty()) return QStringLiteral("id:") + id;
    const QString name = matchingChannelName(withoutSourceMark(first.name));
    return name.isEmpty() ? QString() : QStringLiteral("name:") + name;
}

std::vector<ChannelSourceIndices> channelSources(const std::vector<Channel>& entries) {
    const size_t n = entries.size();
    std::vector<QString> names, ids;
    names.reserve(n);
    ids.reserve(n);
    // The id a name belongs to; kShared once two ids have it.
    const QString kShared = QStringLiteral("\n");
    QHash<QString, QString> idOfName;
    for (const Channel& c : entries) {
        ids.push_back(c.tvgId.trimmed().toCaseFolded());
        names.push_back(matchingChannelName(withoutSourceMark(c.name)));
        if (ids.back().isEmpty() || names.back().isEmpty()) continue;
        QString& owner = idOfName[names.back()];
        if (owner.isEmpty())
            owner = ids.back();
        else if (owner != ids.back())
            owner = kShared;
    }
    std::vector<ChannelSourceIndices> channels;
    QHash<QString, size_t> byKey;
    for (size_t i = 0; i < n; ++i) {
        QString key;
        if (!ids[i].isEmpty()) {
            key = QStringLiteral("id:") + ids[i];
        } else if (!names[i].isEmpty()) {
            const QString owner = idOfName.value(names[i]);
            key = owner.isEmpty() || owner == kShared ? QStringLiteral("name:") + names[i]
                                                      : QStringLiteral("id:") + owner;
        }
        const auto found = key.isEmpty() ? byKey.cend() : byKey.constFind(key);
        if (found != byKey.cend()) {
            channels[*found].push_back(qsizetype(i));
            continue;
        }
        if (!key.isEmpty()) byKey.insert(key, channels.size());
        channels.push_back({qsizetype(i)});
    }
    return channels;
}

}  // namespace quorvi
