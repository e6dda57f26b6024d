/*
 * Copies a file in 4 MiB chunks into a QSaveFile, which replaces the target only on commit, so a
 * failed copy leaves any existing target as it was.
 */
#include "tools/gif/SaveCopy.h"

#include <QFile>
#include <QSaveFile>

namespace quorvi {

bool copyFileWhole(const QString& from, const QString& to, QString* error,
                   const std::function<void(qint64, qint64)>& progress) {
    auto failed = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return failed(in.errorString());
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) return failed(out.errorString());
    const qint64 total = in.size();
    qint64 done = 0;
    QByteArray chunk;
    // 4 << 20 is 4,194,304 bytes; an empty read ends the loop, at end of file or on error.
    while (!(chunk = in.read(4 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            const QString why = out.errorString();
            // Cancelling makes QSaveFile throw away its partial output instead of committing it.
            out.cancelWriting();
            return failed(why);
        }
        done += chunk.size();
        if (progress) progress(done, total);
    }
    // done != total catches a short read, for example a file that shrank while it was being
    // copied.
    if (in.error() != QFileDevice::NoError || done != total) {
        out.cancelWriting();
        return failed(in.errorString());
    }
    if (!out.commit()) return failed(out.errorString());
    return true;
}

}  // namespace quorvi
