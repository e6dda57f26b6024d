#pragma once
#include <QVariantMap>

#include "sources/Channel.h"

namespace quorvi {

// The player options of a channel's own load: its headers as "referrer",
// "user-agent" and "http-header-fields" (Origin, Cookie and the rest, "Name:
// value" each). Empty when the channel has none.
QVariantMap loadOptionsFor(const Channel& channel);

}  // namespace quorvi
