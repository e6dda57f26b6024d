#pragma once
#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>

#include "guide/XmlTextBounds.h"

namespace quorvi {

// What a guide file turned out to be, by its first bytes.
enum class Compression { None, Gzip, Xz };

// A read-only device giving the text of a guide: the source's bytes as they
// are, or inflated (gzip, zlib) or decompressed (xz, liblzma) a piece at a
// time, so a guide of any size passes through a few hundred kilobytes.
//
// A compressed guide giving more than `limit` bytes ends with an error and
// limitExceeded(); damaged compressed data ends with an error too. Reading
// from the source that fails also ends the text (the reader then sees a cut
// document).
//
// For an XML text, boundXmlText() cuts every run of text longer than its
// bound here, beneath the XML reader (which holds a run whole); markup
// beyond its bound ends the text with an error and markupRefused().
class DecompressingDevice : public QIODevice {
  public:
    // The source must be open for reading and outlive this device.
    DecompressingDevice(QIODevice* source, qint64 limit);
    ~DecompressingDevice() override;

    static Compression detect(const QByteArray& head);

    // Bounds what passes from now on (see XmlTextBounds).
    void boundXmlText(XmlTextBounds::Limits limits);
    bool markupRefused() const { return markupRefused_; }
    // Whether a run of text was cut.
    bool textCut() const { return bounds_ && bounds_->cut(); }

    Compression compression() const { return compression_; }
    bool limitExceeded() const { return limitExceeded_; }
    bool damaged() const { return damaged_; }
    qint64 produced() const { return produced_; }

    bool isSequential() const override { return true; }
    bool atEnd() const override;

  protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    struct Codec;
    bool fill();
    qint64 readRaw(char* data, qint64 maxSize);

    QIODevice* source_;
    qint64 limit_;
    Compression compression_ = Compression::None;
    std::unique_ptr<Codec> codec_;
    QByteArray input_;  // compressed bytes not yet used
    qint64 inputPos_ = 0;
    bool sourceDone_ = false;
    bool finished_ = false;
    bool limitExceeded_ = false;
    bool damaged_ = false;
    qint64 produced_ = 0;
    std::optional<XmlTextBounds> bounds_;
    QByteArray raw_;     // what the source gave, before the bounds
    QByteArray passed_;  // what the bounds let through, not yet read
    qsizetype passedPos_ = 0;
    bool markupRefused_ = false;
};

}  // namespace quorvi
