/*
 * Converts the publisher's GB18030 text to and from QString. When Qt has no GB18030 codec, both
 * directions fall back to the local 8-bit encoding.
 */
#include "platform/Charset.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace quorvi {

namespace {
QByteArray untilZero(const QByteArray& bytes) {
    // Bytes after the first zero are dropped, so "ab\0cd" decodes as "ab".
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}
}  // namespace

QString textFromGbk(const QByteArray& bytes) {
    QStringDecoder decode("GB18030");
    if (!decode.isValid()) return QString::fromLocal8Bit(untilZero(bytes));
    return decode(untilZero(bytes));
}

QByteArray gbkFromText(const QString& text) {
    QStringEncoder encode("GB18030");
    if (!encode.isValid()) return text.toLocal8Bit();
    return encode(text);
}

}  // namespace quorvi
