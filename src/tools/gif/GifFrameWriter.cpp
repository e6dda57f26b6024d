/*
 * Encodes a GIF on worker threads while frames are still arriving. add() queues jobs, each holding
 * a frame and the frame added before it. Workers take jobs, encode them with the lock released,
 * and park each result in a map keyed by its index. Whichever worker finds no write in progress
 * drains that map in index order through the single encoder. Once finish() is asked for and
 * nothing is queued, encoding, parked or being written, one worker writes the trailer and sets
 * done_. Shared state lives under mutex_ and one condition variable; begin() must succeed before
 * add().
 */
#include "tools/gif/GifFrameWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>

namespace quorvi {

int GifFrameWriter::defaultWorkers() {
    // hardware_concurrency() may report 0 when it cannot tell; the clamp turns that into 1 and
    // caps larger counts at 2.
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 2);
}

GifFrameWriter::GifFrameWriter(GifEncoderOptions options, int workers)
    : options_(options), workerCount_(std::max(1, workers)), encoder_(options) {}

GifFrameWriter::~GifFrameWriter() {
    discard();
}

bool GifFrameWriter::begin(QSize size) {
    // Joins any earlier workers and deletes their file before the new file is made.
    discard();
    // A unique name that stays ours: created here, then reopened by the encoder.
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/quorvi-gif-XXXXXX.gif"));
    // Keeps the file when temp goes out of scope at the end of this method; discard() deletes it
    // instead.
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
    size_ = size;
    begun_ = true;
    // Threads start only once the encoder is ready. They capture this, so they must be joined
    // before destruction, which the destructor's discard() does.
    for (int i = 0; i < workerCount_; ++i) threads_.emplace_back([this] { work(); });
    return true;
}

bool GifFrameWriter::add(const QImage& frame, int delayCs) {
    if (!begun_) return false;
    {
        std::lock_guard lock(mutex_);
        // A refused frame leaves last_ and added_ untouched, so it never becomes the next frame's
        // previous one.
        if (finishAsked_ || static_cast<int>(queue_.size()) >= kMaxPending) return false;
        queue_.push_back(Job{added_, last_, frame, delayCs});
    }
    // last_ and added_ change outside the lock; only the adding thread reads or writes them.
    last_ = frame;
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
    wake_.notify_all();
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

int GifFrameWriter::framesInFlight() const {
    std::lock_guard lock(mutex_);
    // Example: 10 frames added and nextToWrite_ at 7 gives 3 in flight.
    return added_ - nextToWrite_;
}

QString GifFrameWriter::errorString() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool GifFrameWriter::canClose() const {
    return finishAsked_ && !closing_ && !done_ && queue_.empty() && encoding_ == 0 &&
           encoded_.empty() && !writing_;
}

void GifFrameWriter::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A worker that ran ahead of a slower one waits for it to write: at
        // most one encoded frame per worker waits for its turn.
        const auto canTake = [this] {
            // With 2 workers, once 2 encoded frames wait for their turn, no worker takes a new job
            // until the writer drains them.
            return !queue_.empty() && static_cast<int>(encoded_.size()) < workerCount_;
        };
        wake_.wait(lock, [&] { return quit_ || canTake() || canClose(); });
        if (quit_) return;
        if (canTake()) {
            Job job = std::move(queue_.front());
            queue_.pop_front();
            ++encoding_;
            // The error is read under the lock; a frame taken after a failure is not encoded.
            const bool failed = !error_.isEmpty();
            lock.unlock();
            // After a failure the file is unusable: the rest is only counted.
            EncodedGifFrame encoded =
                failed ? EncodedGifFrame{}
                       : GifEncoder::encodeFrame(job.previous, job.frame, size_, job.delayCs,
                                                 options_, &cancel_);
            // The images are released before relocking, so their memory goes as soon as the frame
            // is encoded.
            job.previous = job.frame = QImage();
            lock.lock();
            --encoding_;
            // Skipped or cancelled frames get an entry too, so nextToWrite_ can step past their
            // index.
            encoded_.emplace(job.index, std::move(encoded));
            // Only one thread writes at a time; the others just leave their result in encoded_.
            if (!writing_) writeReady(lock);
            continue;
        }
        // Every frame is written and the trailer was asked for.
        closing_ = true;
        const bool failed = !error_.isEmpty();
        lock.unlock();
        const bool ok = encoder_.finish();
        lock.lock();
        // Keeps the first error: an earlier one is not overwritten by the trailer's failure.
        if (!failed && !ok && error_.isEmpty()) error_ = encoder_.errorString();
        // done_ makes canClose() false, so this worker loops back and sleeps until quit_.
        done_ = true;
    }
}

void GifFrameWriter::writeReady(std::unique_lock<std::mutex>& lock) {
    writing_ = true;
    // Stops at the first missing index. The worker still encoding that frame finds writing_ false
    // and writes it and any that follow.
    for (auto next = encoded_.find(nextToWrite_); next != encoded_.end();
         next = encoded_.find(nextToWrite_)) {
        EncodedGifFrame frame = std::move(next->second);
        encoded_.erase(next);
        const bool failed = !error_.isEmpty();
        lock.unlock();
        // After a failure, the remaining frames are not written, but nextToWrite_ still counts
        // them.
        const bool ok = !failed && encoder_.writeEncoded(frame);
        lock.lock();
        ++nextToWrite_;
        if (ok)
            ++written_;
        else if (error_.isEmpty())
            error_ = encoder_.errorString();
    }
    writing_ = false;
    // Another worker may be waiting to write the trailer.
    wake_.notify_all();
}

void GifFrameWriter::stopWorkers() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    cancel_ = true;  // a frame being encoded is given up
    wake_.notify_all();
    // Joining after quit_ ensures no worker touches encoder_ or the file once this returns.
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void GifFrameWriter::discard() {
    stopWorkers();
    // Runs after the join, so no worker is using the encoder at the same time.
    encoder_.abort();
    if (!path_.isEmpty()) QFile::remove(path_);
    path_.clear();
    begun_ = false;
    added_ = 0;
    last_ = QImage();
    std::lock_guard lock(mutex_);
    queue_.clear();
    encoded_.clear();
    encoding_ = 0;
    writing_ = false;
    nextToWrite_ = 0;
    finishAsked_ = closing_ = done_ = quit_ = false;
    cancel_ = false;
    written_ = 0;
    error_.clear();
}

}  // namespace quorvi
