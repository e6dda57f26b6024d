#pragma once
#include <QVariantMap>

#include "sources/Channel.h"

namespace quorvi {

// The player options of a channel's own load: its headers as "referrer",
// "user-agent" and "http-header-fields" (Origin, Cookie and the rest, "Name:
// value" each), and kOwnListOption: the link is one of the user's own lists
// (it may be udp or rtp).
QVariantMap loadOptionsFor(const Channel& channel);

}  // namespace quorvi
