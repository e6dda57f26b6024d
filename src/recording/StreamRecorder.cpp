/*
 * Records what a player surface streams into files of the recording folder, handing the surface a
 * part-file path by method name through invokeMethod. start() checks the surface and the disk and
 * opens the first file. The surface's break signals close the current file and then either open
 * another or end the recording. Its close signals turn each written part into a finished file. A
 * one-second ticker checks for lost streams and for free space. Closed paths wait in pending_
 * until the surface reports that it has closed them.
 */
#include "recording/StreamRecorder.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStorageInfo>
#include <utility>

#include "recording/RecordingFiles.h"

namespace quorvi {

namespace {

// MpvCore::RecordBreak, as the surfaces send it.
enum Break { kSeek = 0, kReload = 1, kStop = 2, kEnd = 3, kLost = 4 };

bool setRecord(QObject* surface, const QString& path) {
    // Returns false when there is no surface or it has no setStreamRecord(QString) method; this
    // file sends an empty path when recording stops.
    return surface && QMetaObject::invokeMethod(surface, "setStreamRecord", Qt::DirectConnection,
                                                Q_ARG(QString, path));
}

}  // namespace

FreeSpace diskFreeSpace() {
    return [](const QString& folder) {
        QStorageInfo info(folder);
        // -1 means unknown; start() and tick() skip the space check for any negative value.
        return info.isValid() ? info.bytesAvailable() : qint64(-1);
    };
}

QObject* recordableSurface(QObject* host) {
    if (!host) return nullptr;
    const auto accepts = [](QObject* o) {
        return o->metaObject()->indexOfMethod("setStreamRecord(QString)") >= 0 &&
               o->metaObject()->indexOfSignal("streamRecordBroken(int)") >= 0 &&
               o->metaObject()->indexOfSignal("streamRecordClosed(QString,bool)") >= 0;
    };
    if (accepts(host)) return host;
    // When the host itself lacks the three members, the first descendant found that has them is
    // used.
    for (QObject* child : host->findChildren<QObject*>())
        if (accepts(child)) return child;
    return nullptr;
}

StreamRecorder::StreamRecorder(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    ticker_.setObjectName(QStringLiteral("录制时钟"));
    ticker_.setInterval(1000);
    connect(&ticker_, &QTimer::timeout, this, &StreamRecorder::tick);
}

StreamRecorder::~StreamRecorder() {
    if (recording_) setRecord(surface_, QString());
    // What the player has not written yet keeps its ".part" name; the next
    // start finishes it.
    closeFile();
    for (const QString& part : std::as_const(pending_))
        if (QFileInfo(part).size() > 0) finishPartFile(part);
}

bool StreamRecorder::start(QObject* surface, const QString& programme) {
    error_.clear();
    // A second start ends the first recording, with its own stopped signal, before anything is
    // checked.
    if (recording_) stop();
    bool loaded = false;
    if (!surface ||
        !QMetaObject::invokeMethod(surface, "mediumLoaded", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, loaded)) ||
        !loaded) {
        error_ = QStringLiteral("没有正在播放的节目，无法录制。");
        return false;
    }
    if (options_.folder.isEmpty()) {
        error_ = QStringLiteral("无法创建录制文件夹。");
        return false;
    }
    const qint64 free = options_.freeSpace ? options_.freeSpace(options_.folder) : -1;
    if (free >= 0 && free < options_.minimumFree) {
        error_ = QStringLiteral("磁盘空间不足500MB，无法录制。");
        return false;
    }
    surface_ = surface;
    programme_ = programme;
    files_.clear();
    lostSince_ = -1;
    if (!openFile()) {
        error_ = QStringLiteral("无法写入录制文件。");
        surface_ = nullptr;
        return false;
    }
    connect(surface, SIGNAL(streamRecordBroken(int)), this, SLOT(onBroken(int)),
            Qt::QueuedConnection);
    // onClosed stays connected after end(), so files closed later are still finished;
    // UniqueConnection keeps a restart on the same surface from connecting it twice.
    connect(surface, SIGNAL(streamRecordClosed(QString, bool)), this, SLOT(onClosed(QString, bool)),
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(surface, &QObject::destroyed, this, [this] { end({}); });
    recording_ = true;
    clock_.start();
    ticker_.start();
    emit started();
    emit ticked(0);
    return true;
}

void StreamRecorder::stop() {
    end({});
}

void StreamRecorder::end(const QString& message) {
    if (!recording_) return;
    recording_ = false;
    ticker_.stop();
    if (surface_) {
        disconnect(surface_, SIGNAL(streamRecordBroken(int)), this, SLOT(onBroken(int)));
        setRecord(surface_, QString());
    }
    closeFile();
    surface_ = nullptr;
    emit stopped(message);
}

int StreamRecorder::elapsedSeconds() const {
    // Whole seconds, rounded down: 65,999 ms gives 65.
    return recording_ ? int(clock_.elapsed() / 1000) : 0;
}

bool StreamRecorder::openFile() {
    const QDateTime now = options_.now ? options_.now() : QDateTime::currentDateTime();
    part_ = createPartFile(options_.folder, recordingStem(programme_, now));
    if (part_.isEmpty()) return false;
    if (setRecord(surface_, part_)) return true;
    // The surface refused the path, so the empty file just made is removed again.
    QFile::remove(part_);
    part_.clear();
    return false;
}

void StreamRecorder::closeFile() {
    // The path waits in pending_ until the surface says it has closed it.
    if (!part_.isEmpty()) pending_ << std::exchange(part_, QString());
}

void StreamRecorder::onClosed(const QString& path, bool written) {
    // The player closes its file before it says why (a reconnect, the
    // stream broken off): the file being written is then done as well.
    if (!path.isEmpty() && path == part_)
        part_.clear();
    else if (!pending_.removeOne(path))
        return;
    // A file that nothing was written to is removed instead of finished.
    if (!written) {
        QFile::remove(path);
        return;
    }
    const QString done = finishPartFile(path);
    // The result is empty when the file is no longer there; such a file is then neither listed nor
    // announced.
    if (done.isEmpty()) return;
    files_ << done;
    emit fileFinished(done);
}

void StreamRecorder::onBroken(int why) {
    if (!recording_) return;
    switch (why) {
        case kSeek:
        case kReload:
            // The player goes on with the same programme elsewhere in it, or
            // opens it again (or the channel's next source): what follows
            // goes into a file of its own.
            closeFile();
            lostSince_ = -1;
            if (!openFile()) end(QStringLiteral("无法写入录制文件，录制已停止。"));
            break;
        case kLost:
            // The stream broke off; a reconnect of the player opens a new
            // file, and without one in time the recording ends (tick()).
            closeFile();
            // Only the first loss is timed. Further losses before a reload keep the earlier start,
            // and a seek or reload resets it.
            if (lostSince_ < 0) lostSince_ = clock_.elapsed();
            break;
        default:
            // kStop, kEnd and any unknown value end the recording without a message.
            end({});
            break;
    }
}

void StreamRecorder::tick() {
    if (!recording_) return;
    // With a limit of 10,000 ms, a loss at 30 s elapsed ends the recording at the first tick at or
    // after 40 s.
    if (lostSince_ >= 0 && clock_.elapsed() - lostSince_ >= options_.lostLimitMs) {
        end(QStringLiteral("直播信号中断，录制已停止。"));
        return;
    }
    const qint64 free = options_.freeSpace ? options_.freeSpace(options_.folder) : -1;
    if (free >= 0 && free < options_.minimumFree) {
        end(QStringLiteral("磁盘空间不足500MB，录制已停止。"));
        return;
    }
    emit ticked(elapsedSeconds());
}

}  // namespace quorvi
