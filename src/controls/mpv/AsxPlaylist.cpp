/*
 * Recognises an ASX playlist from the first bytes of a network answer and pulls out its first
 * reference. Both public functions first pass the bytes through withoutLead, so a UTF-8 byte-order
 * mark and surrounding white space never affect the test. firstEntry calls matches before
 * searching, decodes the href's character references with unescaped, resolves it against the
 * playlist's address and keeps it only when it is a network media link.
 */
#include "controls/mpv/AsxPlaylist.h"

#include <QRegularExpression>

#include "controls/MediaLinks.h"

namespace quorvi {

namespace {

QByteArray withoutLead(const QByteArray& head) {
    // Bytes past kReadLimit are ignored even when a caller passes more.
    QByteArray text = head.left(AsxPlaylist::kReadLimit);
    if (text.startsWith("\xef\xbb\xbf")) text.remove(0, 3);
    return text.trimmed();
}

// The five entities of XML and numeric references; anything else stays as written.
QString unescaped(const QString& value) {
    static const QRegularExpression entity(
        QStringLiteral("&(#x[0-9a-fA-F]{1,6}|#[0-9]{1,7}|amp|"
                       "lt|gt|quot|apos);"));
    QString out;
    qsizetype at = 0;
    auto it = entity.globalMatch(value);
    while (it.hasNext()) {
        const auto m = it.next();
        out += value.mid(at, m.capturedStart() - at);
        const QString name = m.captured(1);
        if (name == QLatin1String("amp"))
            out += u'&';
        else if (name == QLatin1String("lt"))
            out += u'<';
        else if (name == QLatin1String("gt"))
            out += u'>';
        else if (name == QLatin1String("quot"))
            out += u'"';
        else if (name == QLatin1String("apos"))
            out += u'\'';
        else {
            const bool hex = name.startsWith(QLatin1String("#x"));
            const uint code = name.mid(hex ? 2 : 1).toUInt(nullptr, hex ? 16 : 10);
            // Zero, values past the last code point and surrogates are dropped entirely: "&#65;"
            // gives "A", "&#xD800;" gives nothing.
            if (code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff)) {
                const char32_t c = code;
                out += QString::fromUcs4(&c, 1);
            }
        }
        at = m.capturedEnd();
    }
    out += value.mid(at);
    return out;
}

}  // namespace

bool AsxPlaylist::matches(const QByteArray& head) {
    const QByteArray text = withoutLead(head);
    if (!text.left(4).toLower().startsWith("<asx")) return false;
    // "<asx>" and "<ASX version=..." match, while "<asxfoo" does not, since a letter or digit
    // after the name makes it another element.
    return text.size() == 4 || !QChar::isLetterOrNumber(uchar(text.at(4)));
}

QString AsxPlaylist::firstEntry(const QByteArray& head, const QUrl& playlist) {
    if (!matches(head)) return {};
    static const QRegularExpression ref(
        QStringLiteral(R"re(<ref\s[^>]*?\bhref\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>"']+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(withoutLead(head));
    const auto m = ref.match(text);
    if (!m.hasMatch()) return {};
    QString href;
    // The href's quoting decides which group holds it; an empty quoted value leaves href empty and
    // ends at the check below.
    for (int i = 1; i <= 3 && href.isEmpty(); ++i) href = m.captured(i);
    href = unescaped(href).trimmed();
    if (href.isEmpty()) return {};
    const QString entry = playlist.resolved(QUrl(href)).toString(QUrl::FullyEncoded);
    return isNetworkMediaLink(entry) ? entry : QString();
}

}  // namespace quorvi
