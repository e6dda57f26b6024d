/*
 * Writes animated GIFs: libimagequant chooses each frame's palette and giflib produces the blocks.
 * begin opens the QFile and writes the screen descriptor and optional loop extension through
 * writeToFile. encodeFrame compresses a frame, cropped to what changed, into a separate in-memory
 * giflib stream and strips that stream's header and trailer. writeEncoded then appends what is
 * left straight to the same QFile. finish closes giflib, which writes the trailer, and flushes;
 * the first error is kept and makes later calls fail.
 */
#include "tools/gif/GifEncoder.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <QPainter>
#include <cstring>
#include <memory>
#include <vector>

namespace quorvi {

namespace {

int writeToFile(GifFileType* gif, const GifByteType* data, int length) {
    auto* file = static_cast<QFile*>(gif->UserData);
    // This is giflib's write callback. A failed QFile write reports 0 bytes, so giflib sees a
    // short write.
    const qint64 written = file->write(reinterpret_cast<const char*>(data), length);
    return written < 0 ? 0 : static_cast<int>(written);
}

int appendToBuffer(GifFileType* gif, const GifByteType* data, int length) {
    // The in-memory counterpart used by encodeFrame; it always reports every byte as written.
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// libimagequant's progress callback: 0 stops the work.
int goOn(float, void* cancel) {
    // The flag is only polled, so a relaxed load is enough.
    return static_cast<const std::atomic<bool>*>(cancel)->load(std::memory_order_relaxed) ? 0 : 1;
}

// Deleters that let unique_ptr free each libimagequant and giflib object on every early return.
struct LiqAttr {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct LiqImage {
    void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct LiqResult {
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
struct GifClose {
    void operator()(GifFileType* p) const {
        int error = 0;
        // Closing also writes the trailer and frees the handle; the error code is ignored here.
        EGifCloseFile(p, &error);
    }
};
struct GifMap {
    void operator()(ColorMapObject* p) const { GifFreeMapObject(p); }
};

// The frame as RGBA bytes of exactly `size`.
QImage rgbaFrame(const QImage& frame, QSize size) {
    QImage out = frame.convertToFormat(QImage::Format_RGBA8888);
    if (out.size() == size) return out;
    // The frame is drawn at the top-left of a black picture. A 100×80 frame in a 120×80 animation
    // gets 20 black columns on the right; anything beyond the size is clipped.
    QImage padded(size, QImage::Format_RGBA8888);
    padded.fill(Qt::black);
    QPainter painter(&padded);
    painter.drawImage(0, 0, out);
    return padded;
}

// The smallest rectangle holding every pixel that differs between two
// 32-bit pictures of the same size and format; one pixel when nothing differs (a frame must
// still be written to keep its delay).
QRect changedRect(const QImage& before, const QImage& after) {
    const int w = after.width();
    const int h = after.height();
    // Compares only the 4 bytes per visible pixel, so any row padding is ignored.
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    int top = 0;
    while (top < h &&
           std::memcmp(before.constScanLine(top), after.constScanLine(top), rowBytes) == 0)
        ++top;
    if (top == h) return QRect(0, 0, 1, 1);
    int bottom = h - 1;
    // The loop stops at top, which is already known to differ, so bottom never passes it.
    while (bottom > top &&
           std::memcmp(before.constScanLine(bottom), after.constScanLine(bottom), rowBytes) == 0)
        --bottom;
    int left = w, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto* a = reinterpret_cast<const quint32*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(after.constScanLine(y));
        int x = 0;
        while (x < left && a[x] == b[x]) ++x;
        left = qMin(left, x);
        int r = w - 1;
        while (r > right && a[r] == b[r]) --r;
        right = qMax(right, r);
    }
    // Both corners are inclusive: left 3 and right 7 give a width of 5.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

int colourMapSize(int colours) {
    // GIF colour tables must hold a power of two of at least 2 colours: 1 → 2, 3 → 4, 200 → 256.
    int size = 2;
    while (size < colours) size *= 2;
    return size;
}

}  // namespace

GifEncoder::GifEncoder(GifEncoderOptions options) : options_(options) {}

GifEncoder::~GifEncoder() {
    close();
}

bool GifEncoder::fail(const QString& what) {
    // Only the first error is kept. The file's own error text is added when the file reports one.
    if (error_.isEmpty()) {
        const QString reason =
            file_.error() != QFileDevice::NoError ? file_.errorString() : QString();
        error_ = reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
    }
    return false;
}

bool GifEncoder::begin(const QString& path, QSize size) {
    // Any earlier animation is closed and all per-animation state reset before the new one starts.
    close();
    error_.clear();
    frames_ = 0;
    previous_ = QImage();
    size_ = size;
    // A GIF stores its width and height in 16 bits.
    if (size.width() <= 0 || size.height() <= 0 || size.width() > 65535 || size.height() > 65535)
        return fail(QStringLiteral("invalid picture size"));
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot create ") + path);
    int error = 0;
    // file_ becomes the UserData that writeToFile casts back.
    gif_ = EGifOpen(&file_, writeToFile, &error);
    if (!gif_) {
        file_.close();
        return fail(QStringLiteral("cannot start the GIF"));
    }
    // Selects GIF89, which the extensions written here need.
    EGifSetGifVersion(gif_, true);
    // Colour resolution 8, background 0 and no global colour table: every frame carries its own
    // table.
    if (EGifPutScreenDesc(gif_, size.width(), size.height(), 8, 0, nullptr) == GIF_ERROR)
        return fail(QStringLiteral("cannot write the GIF header"));
    if (options_.loop) {
        static const GifByteType kNetscape[] = "NETSCAPE2.0";
        static const GifByteType kLoopForever[] = {1, 0, 0};
        // The NETSCAPE2.0 application block: sub-block 1 with a loop count of 0 means play
        // forever.
        if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, 11, kNetscape) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, 3, kLoopForever) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif_) == GIF_ERROR)
            return fail(QStringLiteral("cannot write the GIF header"));
    }
    return true;
}

bool GifEncoder::addFrame(const QImage& frame, int delayCs) {
    if (!gif_) return fail(QStringLiteral("no GIF begun"));
    // Once any step has failed, no more frames are written.
    if (!error_.isEmpty()) return false;
    const EncodedGifFrame encoded =
        encodeFrame(frames_ == 0 ? QImage() : previous_, frame, size_, delayCs, options_);
    // The original frame is kept as it came; encodeFrame converts it again when the formats
    // differ.
    previous_ = frame;
    return writeEncoded(encoded);
}

bool GifEncoder::writeEncoded(const EncodedGifFrame& frame) {
    if (!gif_) return fail(QStringLiteral("no GIF begun"));
    if (!error_.isEmpty()) return false;
    // An encoding error becomes the encoder's own error.
    if (!frame.error.isEmpty()) return fail(frame.error);
    // giflib does not buffer: its header is in the file already, and the
    // frame's blocks go right after whatever it wrote last.
    if (file_.write(frame.blocks) != frame.blocks.size())
        return fail(QStringLiteral("cannot write a frame"));
    ++frames_;
    return true;
}

EncodedGifFrame GifEncoder::encodeFrame(const QImage& previous, const QImage& frame, QSize size,
                                        int delayCs, const GifEncoderOptions& options,
                                        const std::atomic<bool>* cancel) {
    auto failed = [](const QString& what) { return EncodedGifFrame{{}, what}; };
    if (size.isEmpty()) return failed(QStringLiteral("invalid picture size"));
    const QImage whole = rgbaFrame(frame, size);
    // Only the part that changed since the previous frame is written; the
    // rest of the previous frame stays on screen (disposal "do not dispose").
    QRect changed = whole.rect();
    if (!previous.isNull()) {
        // Pictures of one 32-bit format are compared as they came; others as
        // they are encoded.
        const bool comparable = previous.format() == frame.format() && previous.depth() == 32 &&
                                previous.size() == size && frame.size() == size;
        changed = comparable ? changedRect(previous, frame)
                             : changedRect(rgbaFrame(previous, size), whole);
    }
    // A copy is made only when the frame is cropped.
    const QImage rgba = changed == whole.rect() ? whole : whole.copy(changed);
    const int w = rgba.width();
    const int h = rgba.height();

    std::unique_ptr<liq_attr, LiqAttr> attr(liq_attr_create());
    if (!attr) return failed(QStringLiteral("out of memory"));
    liq_set_speed(attr.get(), options.speed);
    liq_set_max_colors(attr.get(), options.maxColors);
    if (cancel)
        liq_attr_set_progress_callback(attr.get(), goOn, const_cast<std::atomic<bool>*>(cancel));
    // Rows of the QImage may be padded: hand libimagequant one pointer per row.
    std::vector<void*> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[static_cast<size_t>(y)] = const_cast<uchar*>(rgba.constScanLine(y));
    std::unique_ptr<liq_image, LiqImage> image(
        liq_image_create_rgba_rows(attr.get(), rows.data(), w, h, 0));
    if (!image) return failed(QStringLiteral("cannot read the frame"));
    liq_result* raw = nullptr;
    // A set cancel flag makes the progress callback return 0, and the quantizing then fails here.
    if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK || !raw)
        return failed(QStringLiteral("cannot choose the frame's colours"));
    std::unique_ptr<liq_result, LiqResult> result(raw);
    liq_set_dithering_level(result.get(), options.dithering);
    if (cancel)
        liq_result_set_progress_callback(result.get(), goOn,
                                         const_cast<std::atomic<bool>*>(cancel));
    // One palette index byte per pixel of the cropped rectangle.
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (liq_write_remapped_image(result.get(), image.get(), pixels.data(), pixels.size()) != LIQ_OK)
        return failed(QStringLiteral("cannot remap the frame"));
    const liq_palette* palette = liq_get_palette(result.get());

    std::unique_ptr<ColorMapObject, GifMap> map(
        GifMakeMapObject(colourMapSize(static_cast<int>(palette->count)), nullptr));
    if (!map) return failed(QStringLiteral("out of memory"));
    for (int i = 0; i < map->ColorCount; ++i) {
        const bool used = i < static_cast<int>(palette->count);
        map->Colors[i].Red = used ? palette->entries[i].r : 0;
        map->Colors[i].Green = used ? palette->entries[i].g : 0;
        map->Colors[i].Blue = used ? palette->entries[i].b : 0;
    }

    // giflib compresses into memory: a GIF of its own whose header is cut
    // off again, so that the blocks are what giflib writes into the file.
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendToBuffer, &error);
    if (!gif) return failed(QStringLiteral("out of memory"));
    std::unique_ptr<GifFileType, GifClose> closer(gif);
    EGifSetGifVersion(gif, true);
    // The screen is the full size, so a rectangle placed at the changed offset lies inside it.
    if (EGifPutScreenDesc(gif, size.width(), size.height(), 8, 0, nullptr) == GIF_ERROR)
        return failed(QStringLiteral("cannot write a frame"));
    // Counts the bytes of the signature and screen descriptor, which are cut off again below.
    const qsizetype header = out.size();

    GraphicsControlBlock gcb{};
    // Keeping the earlier pixels is what lets a cropped frame leave the rest of the picture
    // showing.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delayCs;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&gcb, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
            GIF_ERROR ||
        EGifPutImageDesc(gif, changed.x(), changed.y(), w, h, false, map.get()) == GIF_ERROR)
        return failed(QStringLiteral("cannot write a frame"));
    for (int y = 0; y < h; ++y) {
        if (EGifPutLine(gif, pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w), w) ==
            GIF_ERROR)
            return failed(QStringLiteral("cannot write a frame"));
    }
    closer.reset();  // writes the trailer
    // The trailer is the single ';' byte. Without it the stream did not finish properly.
    if (!out.endsWith(';')) return failed(QStringLiteral("cannot write a frame"));
    // Drops the header and the trailer: with a 13-byte header and 1000 bytes in all, mid(13, 986)
    // keeps bytes 13 to 998.
    return EncodedGifFrame{out.mid(header, out.size() - header - 1), {}};
}

bool GifEncoder::finish() {
    if (!gif_) return fail(QStringLiteral("no GIF begun"));
    previous_ = QImage();
    int error = 0;
    // gif_ is cleared whatever the result, since the close hands the handle back to giflib either
    // way.
    const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;
    gif_ = nullptr;
    // QFile buffers writes, so flushing shows whether the last bytes reached the file.
    const bool flushed = file_.flush();
    file_.close();
    if (!closed || !flushed || file_.error() != QFileDevice::NoError)
        return fail(QStringLiteral("cannot finish the GIF"));
    // Even a clean close reports false when an earlier step had failed.
    return error_.isEmpty();
}

void GifEncoder::abort() {
    // The file is deleted only if this encoder had one open. file_ keeps its name after closing,
    // so remove() still finds it.
    const bool had = gif_ != nullptr || file_.isOpen();
    close();
    if (had) file_.remove();
}

void GifEncoder::close() {
    previous_ = QImage();
    if (gif_) {
        int error = 0;
        EGifCloseFile(gif_, &error);
        gif_ = nullptr;
    }
    if (file_.isOpen()) file_.close();
}

}  // namespace quorvi
