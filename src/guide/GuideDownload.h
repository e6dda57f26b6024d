#pragma once
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>

namespace quorvi {

struct DownloadedGuide {
    QString file;     // the downloaded copy (the caller removes it); empty on failure
    QString problem;  // a short text for the user; empty when the whole guide came
    bool ok() const { return problem.isEmpty(); }
};

// Downloads a guide from an http/https address into a new file of `folder`,
// written as it arrives (the guide is never held in memory). More than
// `maxBytes` is refused (nothing kept). A transfer that breaks off keeps the
// file with what came and says so in `problem`. Blocking: call it off the
// window's thread; setting `cancel` ends it soon after (nothing kept).
DownloadedGuide downloadGuide(const QUrl& address, const QString& folder, qint64 maxBytes,
                              std::shared_ptr<const std::atomic<bool>> cancel = {});

// Where downloaded guides wait for their import: $XDG_CACHE_HOME/quorvi/guides.
QString guideDownloadFolder();

}  // namespace quorvi
