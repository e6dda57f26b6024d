/*
 * Tests the mail helpers. encodeHeaderWords turns non-ASCII subjects into base64 UTF-8 encoded
 * words folded to the header line limit. composeMail builds the headers and a base64 body
 * separated by a blank line. isPlainMailAddress and newMessageId guard what goes into address and
 * id headers. decodeWords reverses the header encoding so that round trips can be compared with
 * the input.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimeZone>

#include "platform/Mail.h"

using namespace quorvi;

namespace {

// Decodes a header value made of "=?UTF-8?B?...?=" words folded over lines.
QString decodeWords(const QByteArray& value) {
    // Only base64 characters may sit inside a word; the folding CRLF and space between words are
    // skipped by globalMatch.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    QByteArray utf8;
    auto it = word.globalMatch(QString::fromLatin1(value));
    while (it.hasNext()) utf8 += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(utf8);
}

TEST(MailComposerTest, SubjectWordsStayWithinTheLineLimitAndKeepEveryCharacter) {
    const QString subjects[] = {
        QStringLiteral("高清电视报错"),
        QStringLiteral("节目报错留言").repeated(12),  // many folded lines
        QStringLiteral("混合 mixed 文字 text 😀 表情").repeated(4),
    };
    for (const QString& subject : subjects) {
        SCOPED_TRACE(subject.toStdString());
        // The 9 is the column already used on the first line, e.g. by "Subject: ". It is added to
        // the first line's length only.
        const QByteArray encoded = encodeHeaderWords(subject, 9);
        const QList<QByteArray> lines = encoded.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            const int used = i == 0 ? 9 : 0;
            // A trailing CR is not counted, so each line may hold 76 characters before its CRLF.
            // Continuation lines must begin with a space to fold.
            EXPECT_LE(used + lines[i].size() - (lines[i].endsWith('\r') ? 1 : 0), 76) << i;
            if (i > 0) {
                EXPECT_TRUE(lines[i].startsWith(" "));
            }
        }
        // No word splits a character: each word decodes on its own.
        static const QRegularExpression word(QStringLiteral("\\?B\\?([^?]*)\\?="));
        auto it = word.globalMatch(QString::fromLatin1(encoded));
        while (it.hasNext()) {
            const QByteArray part = QByteArray::fromBase64(it.next().captured(1).toLatin1());
            EXPECT_FALSE(QString::fromUtf8(part).contains(QChar::ReplacementCharacter));
        }
        EXPECT_EQ(decodeWords(encoded), subject);
    }
    // Plain ASCII stays as it is, but text that already looks like an encoded word is encoded
    // again, so a reader does not decode it.
    EXPECT_EQ(encodeHeaderWords(QStringLiteral("Plain subject"), 9), QByteArray("Plain subject"));
    EXPECT_TRUE(encodeHeaderWords(QStringLiteral("=?UTF-8?B?eA==?="), 9).startsWith("=?UTF-8?B?"));
}

TEST(MailComposerTest, MessageHasHeadersAndACanonicalUtf8Body) {
    MailMessage m{"report@quorvi.example", "feedback@quorvi.example",
                  QStringLiteral("在线电影报错"),
                  QStringLiteral("第一行\n.第二行以点开头\r\n第三行")};
    const QDateTime date(QDate(2026, 12, 12), QTime(22, 0, 5), Qt::UTC);
    const QByteArray mail = composeMail(m, date, "<id-1@quorvi.example>");
    // The first blank line ends the headers; head keeps the last header's CRLF so every header can
    // be matched with its line end.
    const qsizetype split = mail.indexOf("\r\n\r\n");
    ASSERT_GT(split, 0);
    const QByteArray head = mail.left(split + 2);
    EXPECT_TRUE(head.contains("From: report@quorvi.example\r\n"));
    EXPECT_TRUE(head.contains("To: feedback@quorvi.example\r\n"));
    EXPECT_TRUE(head.contains("Message-ID: <id-1@quorvi.example>\r\n"));
    EXPECT_TRUE(head.contains("Content-Type: text/plain; charset=UTF-8\r\n"));
    EXPECT_TRUE(head.contains("Content-Transfer-Encoding: base64\r\n"));
    // Only the seconds, month and year are fixed, since the weekday, hour and offset may follow a
    // local time zone.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Date: [A-Z][a-z]{2}, \\d{1,2} Dec 2026 "
                                                  "\\d\\d:\\d\\d:05 [+-]\\d{4}\\r\\n"))
                    .match(QString::fromLatin1(head))
                    .hasMatch())
        << head.toStdString();
    EXPECT_FALSE(head.contains("Cc:"));
    EXPECT_FALSE(head.contains("Bcc:"));
    // The body lines are wrapped with CRLF, which is removed before base64 decoding. The expected
    // text shows the bare LF turned into CRLF and the leading dot left as is.
    const QByteArray body = QByteArray::fromBase64(mail.mid(split + 4).replace("\r\n", ""));
    EXPECT_EQ(QString::fromUtf8(body), QStringLiteral("第一行\r\n.第二行以点开头\r\n第三行"));
    // Every line, headers included, stays within 78 bytes counting its CR.
    for (const QByteArray& line : mail.split('\n')) EXPECT_LE(line.size(), 78);
}

// Angle brackets, spaces and CR LF are refused. The last two cases would otherwise carry extra
// SMTP commands into the dialogue.
TEST(MailComposerTest, OnlyPlainAddressesPass) {
    const struct {
        const char* address;
        bool plain;
    } cases[] = {
        {"report@quorvi.example", true},
        {"a.b+c@mail.example.org", true},
        {"", false},
        {"no-at-sign", false},
        {"<a@b.example>", false},
        {"a b@c.example", false},
        {"a@b.example\r\nRCPT TO:<x@y.example>", false},
        {"a@b.example>\r\nDATA", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isPlainMailAddress(QString::fromUtf8(c.address)), c.plain) << c.address;
    }
    // Each call gives a new id, built from the address's domain and closed with '>'.
    EXPECT_NE(newMessageId("a@b.example"), newMessageId("a@b.example"));
    EXPECT_TRUE(newMessageId("a@b.example").endsWith("@b.example>"));
}

}  // namespace
