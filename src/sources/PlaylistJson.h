#pragma once
#include <QJsonObject>
#include <QString>

#include "sources/Channel.h"

namespace quorvi {

// A channel list as the program reads it, as one JSON object: "title",
// "groups", "guides", "problem" (only when the list was refused: then the
// rest is empty) and "channels", each with its name, link, group, guide
// attributes, headers and archive attributes.
QJsonObject playlistJson(const Playlist& list, const QString& problem = {});

}  // namespace quorvi
