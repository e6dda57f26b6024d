#pragma once
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>

struct GifFileType;

namespace quorvi {

struct GifEncoderOptions {
    // libimagequant's speed/quality trade-off, 1 (best) to 10 (fastest).
    // 4 gives smaller files than faster settings at a better picture: a
    // screen full of flat colours and text needs the extra palette search.
    int speed = 4;
    // Floyd-Steinberg dithering level of the remapped frames, 0 to 1.
    float dithering = 1.0f;
    int maxColors = 256;
    // Play the animation in a loop (Netscape extension, count 0).
    bool loop = true;
};

// One frame ready for the file: its graphic control extension, image
// descriptor, colour table and compressed pixels, exactly as they follow one
// another in the GIF. Empty with `error` set when encoding failed.
struct EncodedGifFrame {
    QByteArray blocks;
    QString error;
};

// Writes an animated GIF frame by frame: giflib writes the file as frames
// come, libimagequant chooses each frame's own palette. A frame after the
// first is written as the rectangle that changed since the frame before.
// Only the previous frame is held in memory.
//
// Encoding a frame (encodeFrame) needs nothing of the file and may run on any
// thread, several frames at once; writing (writeEncoded) appends in order.
// addFrame is the two in one.
class GifEncoder {
  public:
    explicit GifEncoder(GifEncoderOptions options = {});
    ~GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    // Creates (or truncates) `path` for an animation of `size`; false on failure.
    bool begin(const QString& path, QSize size);
    // Appends one frame shown for `delayCs` hundredths of a second. A frame of
    // another size is cut or padded (black) to the animation's size.
    bool addFrame(const QImage& frame, int delayCs);
    // Appends a frame made by encodeFrame() for this animation's size.
    bool writeEncoded(const EncodedGifFrame& frame);
    // Writes the trailer and closes the file; false when any write failed.
    bool finish();
    // Closes and deletes the file being written.
    void abort();

    // Encodes `frame` of an animation of `size` whose frame before is
    // `previous` (null for the first frame): only what changed is kept.
    // Thread-safe; stops early with an error once `*cancel` is set.
    static EncodedGifFrame encodeFrame(const QImage& previous, const QImage& frame, QSize size,
                                       int delayCs, const GifEncoderOptions& options,
                                       const std::atomic<bool>* cancel = nullptr);

    bool isOpen() const { return gif_ != nullptr; }
    int frameCount() const { return frames_; }
    QSize size() const { return size_; }
    QString errorString() const { return error_; }

  private:
    bool fail(const QString& what);
    void close();

    GifEncoderOptions options_;
    QFile file_;
    GifFileType* gif_ = nullptr;
    QSize size_;
    QImage previous_;  // the last frame added, to write only what changed
    int frames_ = 0;
    QString error_;
};

}  // namespace quorvi
