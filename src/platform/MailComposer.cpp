/*
 * Builds the wire form of a plain-text mail: a header block with a numeric-zone date, an
 * encoded-word subject and a Message-ID, then the body with CRLF line ends, in UTF-8 and base64.
 * Header encoding sizes each encoded word from the column already used, so that folded lines stay
 * within 76 characters.
 */
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include "platform/Mail.h"

namespace quorvi {

namespace {
constexpr int kMaxLine = 76;
const QByteArray kWordStart = "=?UTF-8?B?";
const QByteArray kWordEnd = "?=";

// Longest prefix of `utf8` (from `pos`) of at most `maxBytes` bytes that does
// not cut a character in two.
qsizetype wholeCharacters(const QByteArray& utf8, qsizetype pos, qsizetype maxBytes) {
    qsizetype end = std::min(pos + maxBytes, utf8.size());
    // At the end of the data there is no following byte to inspect.
    if (end == utf8.size()) return end - pos;
    while (end > pos && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    return end - pos;
}

bool needsEncoding(const QString& text, int firstLineUsed) {
    // Text too long for the line, or holding "=?" that could read as an encoded word, is encoded
    // even when it is plain ASCII.
    if (firstLineUsed + text.size() > kMaxLine) return true;
    if (text.contains(QLatin1String("=?"))) return true;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return true;
    }
    return false;
}

QByteArray rfc5322Date(const QDateTime& date) {
    const QDateTime local = date.toLocalTime();
    // Offset in minutes, e.g. UTC+05:30 gives 330, written as +0530; the sign is added separately
    // so the digits use the absolute value.
    const int offset = local.offsetFromUtc() / 60;
    // The C locale keeps English day and month names whatever the user's locale is.
    const QLocale c = QLocale::c();
    QByteArray zone = offset < 0 ? "-" : "+";
    zone += QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0');
    zone += QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0');
    return c.toString(local, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")).toLatin1() + zone;
}

QByteArray crlfText(QString text) {
    // Order matters: CRLF is collapsed first so it does not become two breaks, then lone CR, then
    // every LF becomes CRLF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text.toUtf8();
}

QByteArray wrappedBase64(const QByteArray& data) {
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // The 76-character lines follow the MIME limit; the last line may be shorter.
    for (qsizetype i = 0; i < b64.size(); i += kMaxLine) out += b64.mid(i, kMaxLine) + "\r\n";
    return out;
}
}  // namespace

QByteArray encodeHeaderWords(const QString& text, int firstLineUsed) {
    if (!needsEncoding(text, firstLineUsed)) return text.toLatin1();
    const QByteArray utf8 = text.toUtf8();
    const int overhead = static_cast<int>(kWordStart.size() + kWordEnd.size());
    QByteArray out;
    qsizetype pos = 0;
    int used = firstLineUsed;
    do {
        // Base64 room on this line, in whole 4-character groups, as bytes.
        int room = (kMaxLine - used - overhead) / 4 * 3;
        // At least one 3-byte group, even when the line is already nearly full.
        if (room < 3) room = 3;
        qsizetype take = wholeCharacters(utf8, pos, room);
        // When not even one character fits (a 4-byte character with room 3), raw bytes are taken
        // so the loop still advances.
        if (take == 0) take = std::min<qsizetype>(room, utf8.size() - pos);
        // Encoded words are joined by CRLF and a space; the whitespace between adjacent encoded
        // words is ignored when decoding.
        if (!out.isEmpty()) out += "\r\n ";
        out += kWordStart + utf8.mid(pos, take).toBase64() + kWordEnd;
        pos += take;
        used = 1;  // continuation lines start with one blank
    } while (pos < utf8.size());
    return out;
}

bool isPlainMailAddress(const QString& address) {
    static const QRegularExpression plain(
        QStringLiteral("\\A[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9.-]+\\z"));
    // 254 is the longest address SMTP allows; the pattern admits no spaces, angle brackets, CR or
    // LF.
    return address.size() <= 254 && plain.match(address).hasMatch();
}

QByteArray newMessageId(const QString& from) {
    QString domain = from.mid(from.lastIndexOf(QLatin1Char('@')) + 1);
    // Without an '@', lastIndexOf gives -1 and the whole text would become the domain, so that
    // case and any implausible domain use the fixed fallback.
    if (!from.contains(QLatin1Char('@')) || !isPlainMailAddress(QStringLiteral("x@") + domain)) {
        domain = QStringLiteral("quorvi.localhost");
    }
    return "<" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@" + domain.toLatin1() +
           ">";
}

QByteArray composeMail(const MailMessage& message, const QDateTime& date,
                       const QByteArray& messageId) {
    QByteArray out;
    out += "Date: " + rfc5322Date(date) + "\r\n";
    out += "From: " + message.from.toLatin1() + "\r\n";
    out += "To: " + message.to.toLatin1() + "\r\n";
    // 9 is the length of "Subject: ", so the first encoded word fits after it.
    out += "Subject: " + encodeHeaderWords(message.subject, 9) + "\r\n";
    out += "Message-ID: " + messageId + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    // The empty line ends the headers; everything after it is the body.
    out += "\r\n";
    out += wrappedBase64(crlfText(message.body));
    return out;
}

}  // namespace quorvi
