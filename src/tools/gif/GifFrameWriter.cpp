#include "tools/gif/GifFrameWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace quorvi {

GifFrameWriter::GifFrameWriter(GifEncoderOptions options) : options_(options), encoder_(options) {}

GifFrameWriter::~GifFrameWriter() {
    discard();
}

bool GifFrameWriter::begin(QSize size) {
    discard();
    // A unique name that stays ours: created here, then reopened by the encoder.
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/quorvi-gif-XXXXXX.gif"));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        error_ = temp.errorString();
        return false;
    }
    path_ = temp.fileName();
    temp.close();
    if (!encoder_.begin(path_, size)) {
        error_ = encoder_.errorString();
        QFile::remove(path_);
        path_.clear();
        return false;
    }
    begun_ = true;
    worker_ = std::thread([this] { run(); });
    return true;
}

bool GifFrameWriter::add(const QImage& frame, int delayCs) {
    if (!begun_) return false;
    {
        std::lock_guard lock(mutex_);
        if (finishAsked_ || static_cast<int>(queue_.size()) >= kMaxPending) return false;
        queue_.emplace_back(frame, delayCs);
    }
    ++added_;
    wake_.notify_one();
    return true;
}

void GifFrameWriter::finish() {
    if (!begun_) return;
    {
        std::lock_guard lock(mutex_);
        finishAsked_ = true;
    }
    wake_.notify_one();
}

bool GifFrameWriter::isDone() const {
    std::lock_guard lock(mutex_);
    return done_;
}

int GifFrameWriter::framesAdded() const {
    return added_;
}

int GifFrameWriter::framesWritten() const {
    std::lock_guard lock(mutex_);
    return written_;
}

QString GifFrameWriter::errorString() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void GifFrameWriter::run() {
    for (;;) {
        std::pair<QImage, int> item;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || finishAsked_ || !queue_.empty(); });
            if (quit_) return;
            if (queue_.empty()) {
                // finish asked and nothing left to write
                lock.unlock();
                const bool ok = encoder_.finish();
                lock.lock();
                if (!ok && error_.isEmpty()) error_ = encoder_.errorString();
                done_ = true;
                return;
            }
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        const bool ok = encoder_.addFrame(item.first, item.second);
        std::lock_guard lock(mutex_);
        if (ok)
            ++written_;
        else if (error_.isEmpty())
            error_ = encoder_.errorString();
    }
}

void GifFrameWriter::stopWorker() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

void GifFrameWriter::discard() {
    stopWorker();
    encoder_.abort();
    if (!path_.isEmpty()) QFile::remove(path_);
    path_.clear();
    begun_ = false;
    added_ = 0;
    std::lock_guard lock(mutex_);
    queue_.clear();
    finishAsked_ = done_ = quit_ = false;
    written_ = 0;
    error_.clear();
}

}  // namespace quorvi
