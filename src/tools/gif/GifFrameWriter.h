#pragma once
#include <QImage>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/gif/GifEncoder.h"

namespace quorvi {

// A recording's GIF, encoded on worker threads into a temporary file while
// frames keep coming, so that capturing never waits for the encoder and memory
// stays bounded: at most kMaxPending frames wait for a worker; a frame offered
// beyond that is not taken. Workers encode several frames at once; the frames
// are written in the order they were added, the file byte for byte what one
// GifEncoder adding them one after another writes.
class GifFrameWriter {
  public:
    static constexpr int kMaxPending = 6;

    // One worker per core, at most two (the capture and the rest of the
    // program need their share of the machine too).
    static int defaultWorkers();

    explicit GifFrameWriter(GifEncoderOptions options = {}, int workers = defaultWorkers());
    // Stops the workers and deletes the temporary file.
    ~GifFrameWriter();
    GifFrameWriter(const GifFrameWriter&) = delete;
    GifFrameWriter& operator=(const GifFrameWriter&) = delete;

    // Starts a new animation of `size` in a new temporary file (any earlier
    // one is discarded). False when the file cannot be created.
    bool begin(QSize size);
    // Queues a frame; false when nothing was begun, the recording was
    // finished, or kMaxPending frames are already waiting.
    bool add(const QImage& frame, int delayCs);
    // Asks the workers to write the trailer once every queued frame is written.
    void finish();
    // True once finish() has been asked for and the file is complete (or failed).
    bool isDone() const;
    // Frames accepted by add() and frames already written to the file.
    int framesAdded() const;
    int framesWritten() const;
    // Frames accepted and not yet written (waiting, being encoded, or
    // encoded and waiting for an earlier one): never more than
    // kMaxPending plus twice the number of workers.
    int framesInFlight() const;
    bool isBegun() const { return begun_; }
    int workers() const { return workerCount_; }
    // Set when encoding or writing failed; the file is then unusable.
    QString errorString() const;
    // The temporary file (complete once isDone() without error).
    QString path() const { return path_; }
    // Stops the workers and deletes the temporary file; the writer is empty again.
    void discard();

  private:
    struct Job {
        int index = 0;
        QImage previous;  // the frame added before (null for the first)
        QImage frame;
        int delayCs = 0;
    };
    void work();
    // Writes the encoded frames that are next in order; the caller holds `lock`.
    void writeReady(std::unique_lock<std::mutex>& lock);
    bool canClose() const;
    void stopWorkers();

    GifEncoderOptions options_;
    int workerCount_;
    GifEncoder encoder_;  // touched by one thread at a time: whoever writes
    QString path_;
    QSize size_;
    bool begun_ = false;
    int added_ = 0;
    QImage last_;  // the frame added last (the window's thread only)

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::map<int, EncodedGifFrame> encoded_;  // by index, until their turn
    int encoding_ = 0;
    bool writing_ = false;
    int nextToWrite_ = 0;
    bool finishAsked_ = false;
    bool closing_ = false;
    bool done_ = false;
    bool quit_ = false;
    std::atomic<bool> cancel_{false};
    int written_ = 0;
    QString error_;
    std::vector<std::thread> threads_;
};

}  // namespace quorvi
