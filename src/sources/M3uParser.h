#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

#include "sources/Channel.h"

namespace quorvi {

// Texts of a channel list: UTF-8 (with or without BOM) when the bytes are
// valid UTF-8, GB18030 otherwise.
QString decodePlaylistText(const QByteArray& bytes);

// Whether a body is an extended M3U list: after a BOM and blank lines it
// starts with #EXTM3U.
bool looksLikeM3u(const QByteArray& bytes);

// Parses a channel list fetched from `base` (relative URIs are resolved
// against it). A pure function: it runs on any thread.
//
// Entries keep list order; duplicates stay. A URI line without #EXTINF is an
// entry named after its last path segment. #EXTVLCOPT http-referrer and
// http-user-agent (and the attributes of the same names) apply to the next
// entry; values holding control characters are dropped. Control characters
// are removed from names and attributes. An HLS playlist is one programme.
Playlist parseM3u(const QByteArray& bytes, const QUrl& base);

// The name a list is shown under when it does not name itself: its file name
// without the extension, or the host.
QString playlistNameFor(const QUrl& address);

}  // namespace quorvi
