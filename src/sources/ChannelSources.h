#pragma once
#include <QString>
#include <vector>

#include "sources/Channel.h"

namespace quorvi {

// One channel as shown, made of one or more entries of a list (its
// sources), given by their positions in the list, in list order. The
// first is the entry whose row shows the channel.
using ChannelSourceIndices = std::vector<qsizetype>;

// Which entries of a list are one channel: those with the same tvg-id
// (ignoring case), and those without an id whose names match (case, width,
// punctuation, the picture-quality words and a source mark left out:
// "CCTV-1 高清", "cctv1$线路2"). An entry without an id joins the channel
// of an id-bearing entry of its name when exactly one id has that name;
// entries with different ids stay apart whatever their names. Channels
// come in the order of their first entries.
std::vector<ChannelSourceIndices> channelSources(const std::vector<Channel>& entries);

// Adds to each shown channel (its sources, the first being the entry its
// row shows) the entries of other lists that are the same channel: the same
// tvg-id (ignoring case), or, when either has no id, the same matching name.
// Entries with different ids stay apart; a link the channel has already is
// not added again. Sources keep their order: the channel's own, then the
// others' in their order.
void joinSourcesOfOtherLists(std::vector<std::vector<Channel>>& channels,
                             const std::vector<Channel>& others);

// The name a channel of several sources is shown and played under: its
// first entry's, without a source mark.
QString channelShownName(const Channel& first);
// What a channel of several sources is known by across starts: its first
// entry's tvg-id (ignoring case), else its matching name.
QString channelSourceKey(const Channel& first);

}  // namespace quorvi
