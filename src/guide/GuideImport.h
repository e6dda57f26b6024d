#pragma once
#include <QFuture>
#include <QHash>
#include <QString>
#include <QTimeZone>
#include <atomic>
#include <memory>
#include <vector>

#include "sources/Channel.h"
#include "sources/ChannelNames.h"

class QIODevice;

namespace quorvi {

class GuideStore;

// The largest text a compressed guide may give.
inline constexpr qint64 kMaxGuideBytes = 8LL * 1024 * 1024 * 1024;

// How long the last programme of a channel is taken to last when the
// guide gives no end, at most (it also ends with its day).
inline constexpr int kUnknownEndHours = 6;

// The key a channel's programmes are stored under: its tvg-id, else its
// normalised name.
QString guideKey(const Channel& channel);

struct GuideImportRequest {
    // The guide: an http/https address (downloaded to `downloadFolder` first),
    // a file:// URL or a local path. XML, gzip or xz, found by content.
    QString source;
    std::vector<Channel> channels;  // the channels of the user's lists wanted
    // Guide channels the user chose: a channel's guide key to the guide's
    // channel id. Such a channel takes that guide channel's programmes only.
    QHash<QString, QString> chosen;
    double shiftHours = 0;  // tvg-shift plus the user's own, in hours
    // Where the user is: the last programme of a channel without an end
    // ends with its day there (or after kUnknownEndHours).
    QTimeZone localZone = QTimeZone::systemTimeZone();
    qint64 maxBytes = kMaxGuideBytes;
    QString databasePath;    // empty: GuideStore::defaultPath()
    QString downloadFolder;  // empty: guideDownloadFolder()
    std::shared_ptr<const std::atomic<bool>> cancel;
    // The guide's place among the guides of its list (0 the first): where
    // two guides give a channel programmes at the same time, the first wins.
    int rank = 0;
    // A guide from the network is asked whether it changed since its last
    // complete import for the same channels (ETag, Last-Modified), and not
    // read again when it did not.
    bool askIfChanged = true;
    // The time now: after the import, programmes of earlier imports of the
    // same guide that ended longer ago than their channel's keeping time
    // (its archive's days, else kKeepPastSeconds) are removed and the file
    // compacted when mostly free. 0: nothing removed.
    qint64 now = 0;
};

// How long programmes of a channel without an archive are kept after their end.
inline constexpr qint64 kKeepPastSeconds = 86400;

struct GuideImportResult {
    int stored = 0;
    int skipped = 0;         // impossible times, duplicates
    bool complete = false;   // the whole guide was read
    QString problem;         // a short text for the user; empty when complete
    bool unchanged = false;  // the guide had not changed: nothing was read
};

// Reads a guide from `device` into `store`, keeping only the wanted
// channels. Memory stays bounded whatever the guide's size. A guide cut off
// keeps what was read; one decompressing past the limit keeps nothing.
GuideImportResult importGuide(QIODevice& device, const GuideImportRequest& request,
                              GuideStore& store);

// The same on a worker thread with its own connection to the guide file; a
// guide from the network is downloaded first (and its copy removed after).
QFuture<GuideImportResult> importGuideInBackground(GuideImportRequest request);

}  // namespace quorvi
