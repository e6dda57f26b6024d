/*
 * Groups list entries into shown channels and adds the same channels' entries from other lists.
 * channelSources makes two passes: the first records each entry's folded id and matching name and
 * the one id each name belongs to, the second gives each entry a key and appends it to the channel
 * that first held that key. joinSourcesOfOtherLists indexes channels by their first entry's id and
 * name, then appends matching foreign entries whose link is new.
 */
#include "sources/ChannelSources.h"

#include <QHash>
#include <QSet>
#include <optional>

#include "sources/ChannelNames.h"

namespace quorvi {

QString channelShownName(const Channel& first) {
    return withoutSourceMark(first.name);
}

QString channelSourceKey(const Channel& first) {
    const QString id = first.tvgId.trimmed().toCaseFolded();
    if (!id.isEmpty()) return QStringLiteral("id:") + id;
    const QString name = matchingChannelName(withoutSourceMark(first.name));
    // A name that folds to nothing gives an empty key.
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
        // A differing second id marks the name kShared, so id-less entries of that name keep a
        // name key.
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
            // Example: A (id x, "CCTV-1"), B (no id, "cctv1 HD"), C (id y, "CCTV1"). The name has
            // two owners, so A, B and C become three channels.
            const QString owner = idOfName.value(names[i]);
            key = owner.isEmpty() || owner == kShared ? QStringLiteral("name:") + names[i]
                                                      : QStringLiteral("id:") + owner;
        }
        // An entry with neither id nor name starts a channel of its own and is never joined.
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

void joinSourcesOfOtherLists(std::vector<std::vector<Channel>>& channels,
                             const std::vector<Channel>& others) {
    // The shown channels by their first entry's id and by its name.
    QHash<QString, size_t> byId;
    QHash<QString, size_t> byName;
    std::vector<QString> idOf(channels.size());
    std::vector<QSet<QString>> links(channels.size());
    for (size_t i = 0; i < channels.size(); ++i) {
        if (channels[i].empty()) continue;
        const Channel& first = channels[i].front();
        idOf[i] = first.tvgId.trimmed().toCaseFolded();
        if (!idOf[i].isEmpty()) byId.insert(idOf[i], i);
        const QString name = matchingChannelName(withoutSourceMark(first.name));
        // insert replaces, so when two channels share an id or name, the later channel gets the
        // matches.
        if (!name.isEmpty()) byName.insert(name, i);
        for (const Channel& c : channels[i]) links[i].insert(c.link);
    }
    // Nothing could match, so the other lists are not scanned.
    if (byId.isEmpty() && byName.isEmpty()) return;
    for (const Channel& c : others) {
        const QString id = c.tvgId.trimmed().toCaseFolded();
        std::optional<size_t> to;
        if (!id.isEmpty()) {
            if (const auto found = byId.constFind(id); found != byId.cend()) to = *found;
        }
        if (!to) {
            const QString name = matchingChannelName(withoutSourceMark(c.name));
            const auto found = name.isEmpty() ? byName.cend() : byName.constFind(name);
            // A name match counts only when the other entry or the channel's first entry lacks an
            // id, so two different ids never join.
            if (found != byName.cend() && (id.isEmpty() || idOf[*found].isEmpty())) to = *found;
        }
        // links holds the channel's own links too, so a link repeated within others or already
        // present is dropped.
        if (!to || links[*to].contains(c.link)) continue;
        links[*to].insert(c.link);
        channels[*to].push_back(c);
    }
}

}  // namespace quorvi
