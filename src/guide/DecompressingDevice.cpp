/*
 * Presents the bytes of a source QIODevice as a read-only device. It inflates gzip, including
 * several members in a row, or xz with concatenated streams, as found from the first bytes, and
 * passes anything else through unchanged. readRaw pulls the source in 256 KiB chunks into input_,
 * decodes into the caller's buffer and counts produced_ bytes against limit_; damage or an
 * exceeded limit ends the stream with -1. After boundXmlText, readData sends each decoded chunk
 * through XmlTextBounds into passed_ and serves reads from there. The source must stay alive while
 * this device is read.
 */
#include "guide/DecompressingDevice.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace quorvi {

namespace {
constexpr qint64 kChunk = 256 * 1024;
}

struct DecompressingDevice::Codec {
    z_stream z{};
    lzma_stream x = LZMA_STREAM_INIT;
    bool zOpen = false;
    bool xOpen = false;
    ~Codec() {
        if (zOpen) inflateEnd(&z);
        if (xOpen) lzma_end(&x);
    }
};

Compression DecompressingDevice::detect(const QByteArray& head) {
    // A head shorter than a magic gives None, so a short source passes through as plain data.
    if (head.size() >= 2 && uchar(head[0]) == 0x1f && uchar(head[1]) == 0x8b)
        return Compression::Gzip;
    static const char xzMagic[] = {'\xfd', '7', 'z', 'X', 'Z', '\0'};
    if (head.size() >= 6 && std::memcmp(head.constData(), xzMagic, 6) == 0) return Compression::Xz;
    return Compression::None;
}

DecompressingDevice::DecompressingDevice(QIODevice* source, qint64 limit)
    : source_(source), limit_(limit), codec_(std::make_unique<Codec>()) {
    // peek leaves the bytes in the source, so the decoder still sees the header.
    compression_ = detect(source_->peek(6));
    if (compression_ == Compression::Gzip) {
        // 15 + 32: a gzip or zlib header, found by the data itself.
        codec_->zOpen = inflateInit2(&codec_->z, 15 + 32) == Z_OK;
        damaged_ = !codec_->zOpen;
    } else if (compression_ == Compression::Xz) {
        // UINT64_MAX sets no memory limit for the decoder; LZMA_CONCATENATED decodes streams that
        // follow one another.
        codec_->xOpen = lzma_stream_decoder(&codec_->x, UINT64_MAX, LZMA_CONCATENATED) == LZMA_OK;
        damaged_ = !codec_->xOpen;
    }
    // A decoder that failed to start finishes at once as damaged, so the first read returns -1.
    finished_ = damaged_;
    // The device is opened here, so callers need not open it.
    open(QIODevice::ReadOnly);
}

DecompressingDevice::~DecompressingDevice() = default;

bool DecompressingDevice::atEnd() const {
    // At the end only when decoding has finished, passed_ is drained and QIODevice's own buffer is
    // empty.
    return finished_ && passedPos_ >= passed_.size() && QIODevice::atEnd();
}

void DecompressingDevice::boundXmlText(XmlTextBounds::Limits limits) {
    // The bounds apply to data that readData decodes from now on.
    bounds_.emplace(limits);
}

bool DecompressingDevice::fill() {
    // A new chunk is read only once input_ is used up; an empty read marks the source done.
    if (sourceDone_ || inputPos_ < input_.size()) return true;
    input_ = source_->read(kChunk);
    inputPos_ = 0;
    if (input_.isEmpty()) sourceDone_ = true;
    return true;
}

qint64 DecompressingDevice::readData(char* data, qint64 maxSize) {
    if (!bounds_) return readRaw(data, maxSize);
    // The loop goes on while passed_ has nothing to give, for instance when a chunk appended
    // nothing to it.
    while (passedPos_ >= passed_.size()) {
        if (markupRefused_) return -1;
        passed_.clear();
        passedPos_ = 0;
        raw_.resize(kChunk);
        const qint64 n = readRaw(raw_.data(), kChunk);
        // 0 at a clean end and -1 on damage or limit are passed on as they are.
        if (n <= 0) return n;
        // On refusal, bytes already passed are still served; the next time passed_ is empty, -1 is
        // returned.
        if (!bounds_->pass(raw_.constData(), n, passed_)) {
            markupRefused_ = finished_ = true;
            setErrorString(QStringLiteral("markup too long"));
        }
    }
    const qint64 n = std::min<qint64>(maxSize, passed_.size() - passedPos_);
    std::memcpy(data, passed_.constData() + passedPos_, size_t(n));
    passedPos_ += n;
    return n;
}

qint64 DecompressingDevice::readRaw(char* data, qint64 maxSize) {
    // Once finished, the result is -1 when damaged or over the limit and 0 at a clean end; when
    // not finished, a maxSize of 0 or less gives 0.
    if (finished_ || maxSize <= 0) return finished_ && (damaged_ || limitExceeded_) ? -1 : 0;
    if (compression_ == Compression::None) {
        const qint64 n = source_->read(data, maxSize);
        // For plain data, a read of 0 or an error ends the stream. An error is returned as -1, but
        // later reads return 0.
        if (n <= 0) finished_ = true;
        if (n > 0) produced_ += n;
        return n < 0 ? -1 : n;
    }
    qint64 out = 0;
    // The loop repeats because one call may consume input yet output nothing, such as a header
    // alone.
    while (out == 0 && !finished_) {
        fill();
        const auto* in = reinterpret_cast<const uchar*>(input_.constData()) + inputPos_;
        const qint64 avail = input_.size() - inputPos_;
        // The room is capped at 1 GiB so that it fits zlib's uInt avail_out.
        const qint64 room = std::min<qint64>(maxSize, 1 << 30);
        if (compression_ == Compression::Gzip) {
            z_stream& z = codec_->z;
            z.next_in = const_cast<Bytef*>(in);
            z.avail_in = uInt(avail);
            z.next_out = reinterpret_cast<Bytef*>(data);
            z.avail_out = uInt(room);
            const int rc = inflate(&z, Z_NO_FLUSH);
            // Consumed input advances inputPos_; bytes not consumed stay for the next round.
            inputPos_ += avail - z.avail_in;
            out = room - z.avail_out;
            if (rc == Z_STREAM_END) {
                // Several gzip members follow one another in one file.
                fill();
                // More input after a member's end means another member follows, so the decoder is
                // reset; no more input ends the stream cleanly.
                if (inputPos_ < input_.size())
                    inflateReset(&z);
                else
                    finished_ = true;
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                damaged_ = finished_ = true;
            } else if (out == 0 && sourceDone_) {
                damaged_ = finished_ = true;  // the compressed data stops short
            }
        } else {
            lzma_stream& x = codec_->x;
            x.next_in = in;
            x.avail_in = size_t(avail);
            x.next_out = reinterpret_cast<uint8_t*>(data);
            x.avail_out = size_t(room);
            // LZMA_FINISH once the source is empty lets the decoder report data that stops short
            // instead of waiting for more.
            const lzma_ret rc = lzma_code(&x, sourceDone_ ? LZMA_FINISH : LZMA_RUN);
            inputPos_ += avail - qint64(x.avail_in);
            out = room - qint64(x.avail_out);
            if (rc == LZMA_STREAM_END)
                finished_ = true;
            else if (rc != LZMA_OK && rc != LZMA_BUF_ERROR)
                damaged_ = finished_ = true;
            else if (out == 0 && sourceDone_)
                damaged_ = finished_ = true;
        }
        produced_ += out;
        // Example: with a 10 MiB limit, a round taking produced_ from 9.9 to 10.1 MiB returns -1,
        // and the bytes just written into data are not reported.
        if (produced_ > limit_) {
            limitExceeded_ = finished_ = true;
            setErrorString(QStringLiteral("limit"));
            return -1;
        }
    }
    // The loop ended finished with no output, after damage or an exceeded limit.
    if (out == 0 && (damaged_ || limitExceeded_)) return -1;
    return out;
}

}  // namespace quorvi
