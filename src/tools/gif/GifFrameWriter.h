#pragma once
#include <QImage>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "tools/gif/GifEncoder.h"

namespace quorvi {

// A recording's GIF, encoded on a worker thread into a temporary file while
// frames keep coming, so that capturing never waits for the encoder and memory
// stays bounded: at most kMaxPending frames wait for the encoder; a frame
// offered beyond that is not taken.
class GifFrameWriter {
  public:
    static constexpr int kMaxPending = 6;

    explicit GifFrameWriter(GifEncoderOptions options = {});
    // Stops the worker and deletes the temporary file.
    ~GifFrameWriter();
    GifFrameWriter(const GifFrameWriter&) = delete;
    GifFrameWriter& operator=(const GifFrameWriter&) = delete;

    // Starts a new animation of `size` in a new temporary file (any earlier
    // one is discarded). False when the file cannot be created.
    bool begin(QSize size);
    // Queues a frame; false when nothing was begun, the recording was
    // finished, or kMaxPending frames are already waiting.
    bool add(const QImage& frame, int delayCs);
    // Asks the worker to write the trailer once every queued frame is written.
    void finish();
    // True once finish() has been asked for and the file is complete (or failed).
    bool isDone() const;
    // Frames accepted by add() and frames already written to the file.
    int framesAdded() const;
    int framesWritten() const;
    bool isBegun() const { return begun_; }
    // Set when encoding or writing failed; the file is then unusable.
    QString errorString() const;
    // The temporary file (complete once isDone() without error).
    QString path() const { return path_; }
    // Stops the worker and deletes the temporary file; the writer is empty again.
    void discard();

  private:
    void run();
    void stopWorker();

    GifEncoderOptions options_;
    GifEncoder encoder_;
    QString path_;
    bool begun_ = false;
    int added_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<QImage, int>> queue_;
    bool finishAsked_ = false;
    bool done_ = false;
    bool quit_ = false;
    int written_ = 0;
    QString error_;
    std::thread worker_;
};

}  // namespace quorvi
