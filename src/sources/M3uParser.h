#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

#include "sources/Channel.h"

namespace quorvi {

// Texts of a channel list: UTF-16 after its BOM; UTF-8 (with or without BOM)
// when the bytes are UTF-8 or mostly are (bad bytes become U+FFFD); GB18030
// otherwise.
QString decodePlaylistText(const QByteArray& bytes);

// Whether a body is an extended M3U list: after a BOM and blank lines it
// starts with #EXTM3U.
bool looksLikeM3u(const QByteArray& bytes);

// Parses a channel list fetched from `base` (relative URIs are resolved
// against it). A pure function: it runs on any thread.
//
// Entries keep list order; duplicates stay. The line after #EXTINF is that
// entry's link; a line without #EXTINF before it is an entry (named after its
// last path segment) only when it is an absolute link, other text lines
// (separators) are skipped. A list without #EXTM3U is read when its lines
// that are not comments are links. LF, CRLF and CR end lines.
//
// An entry's request headers come from, strongest first: #EXTVLCOPT
// http-referrer / http-user-agent / http-origin, #EXTHTTP:{json},
// #KODIPROP inputstream.adaptive.stream_headers / manifest_headers, the
// link's "|Name=value&…" suffix (cut off the link), and the #EXTINF
// attributes (http-)referrer and (http-)user-agent. They apply to the next
// entry only; values holding control characters and bad header names are
// dropped. Control characters are removed from names and attributes. An HLS
// playlist is one programme.
Playlist parseM3u(const QByteArray& bytes, const QUrl& base);

// The name a list is shown under when it does not name itself: its file name
// without the extension, or the host.
QString playlistNameFor(const QUrl& address);

}  // namespace quorvi
