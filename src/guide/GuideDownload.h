#pragma once
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>

namespace quorvi {

struct DownloadedGuide {
    QString file;     // the downloaded copy (the caller removes it); empty on failure
    QString problem;  // a short text for the user; empty when the whole guide came
    // The address answered that the guide did not change (304): no file.
    bool unchanged = false;
    // The answer's validators (ETag, Last-Modified), to ask with next time.
    QString etag;
    QString lastModified;
    bool ok() const { return problem.isEmpty(); }
};

// The validators of an earlier answer: the download asks whether the guide
// changed since (If-None-Match, If-Modified-Since).
struct GuideAsk {
    QString etag;
    QString lastModified;
};

// Downloads a guide from an http/https address into a new file of `folder`,
// written as it arrives (the guide is never held in memory). More than
// `maxBytes` is refused (nothing kept). A transfer that breaks off keeps the
// file with what came and says so in `problem`. Blocking: call it off the
// window's thread; setting `cancel` ends it soon after (nothing kept).
DownloadedGuide downloadGuide(const QUrl& address, const QString& folder, qint64 maxBytes,
                              std::shared_ptr<const std::atomic<bool>> cancel = {},
                              const GuideAsk& ask = {});

// Where downloaded guides wait for their import: $XDG_CACHE_HOME/quorvi/guides.
QString guideDownloadFolder();

}  // namespace quorvi
