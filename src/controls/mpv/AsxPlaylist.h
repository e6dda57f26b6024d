#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace quorvi {

// Windows Media playlists (ASX: XML such as
// <asx version="3.0"><entry><ref href="..."/></entry></asx>), which libmpv
// does not read. Only the start of an answer is looked at.
struct AsxPlaylist {
    // Bytes of an answer read at most to find its first reference.
    static constexpr qsizetype kReadLimit = 64 * 1024;

    // Whether `head` (the start of an answer) is an ASX playlist: its first
    // element, after an optional byte-order mark and white space, is <asx>.
    static bool matches(const QByteArray& head);
    // The first <ref href> of the playlist in `head`, resolved against the
    // playlist's own address, when it is a network media link; empty when
    // `head` is no ASX playlist or has no such reference.
    static QString firstEntry(const QByteArray& head, const QUrl& playlist);
};

}  // namespace quorvi
