#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>

namespace quorvi {

// The largest channel list read, from the network or from a file.
inline constexpr qint64 kMaxPlaylistBytes = 64LL * 1024 * 1024;

struct FetchedPlaylist {
    QByteArray body;
    QString problem;  // empty when the body was read
    bool ok() const { return problem.isEmpty(); }
};

// Reads a channel list: an http/https address through libcurl with bounded
// waits, or a local file. Blocking: call it off the window's thread. More
// than `maxBytes` is refused, not cut.
// Setting `cancel` ends a running transfer soon after.
FetchedPlaylist fetchPlaylist(const QUrl& address, qint64 maxBytes = kMaxPlaylistBytes,
                              std::shared_ptr<const std::atomic<bool>> cancel = {});

// Whether `address` is an http/https address: all a list from the network may
// name for its guides and logos (a local path there is not the user's).
bool isNetworkAddress(const QString& address);

// The address a user typed or a command line gave: http/https kept, a path or
// a file:// URL made a local file's URL. Empty when neither.
QUrl playlistAddressFromInput(const QString& text);

}  // namespace quorvi
