/*
 * Pulls player addresses and titles out of fetched page text using fixed markers and one regular
 * expression. Fetched bytes are decoded as UTF-8, falling back to textFromGbk.
 */
#include "videosite/PlayerExtraction.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include "platform/Charset.h"

namespace quorvi {

namespace {
const QString kFlashType = QStringLiteral("application/x-shockwave-flash");
}

QString videoPagePlayerAddress(const QString& page) {
    // The lazy (.*?) stops at the first `" quali` after `value='<embed src="`.
    static const QRegularExpression pattern(QStringLiteral("value='<embed src=\"(.*?)\" quali"));
    const QRegularExpressionMatch match = pattern.match(page);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString videoPageTitle(const QString& page, const QString& fallback) {
    static const QString open = QStringLiteral("<title>");
    const qsizetype start = page.indexOf(open, 0, Qt::CaseSensitive);
    const qsizetype end = page.indexOf(QLatin1String("</title>"), 0, Qt::CaseSensitive);
    // The check catches a missing "</title>" (-1) and one before "<title>". Example:
    // "<title></title>" gives start 0 and end 7, passes, and yields an empty title.
    if (start < 0 || end < start + open.size()) return fallback;
    return page.mid(start + open.size(), end - start - open.size());
}

std::optional<QString> firstEmbedElement(const QString& content) {
    // The whole content must mention the Flash type before any element is looked for.
    if (!content.contains(kFlashType, Qt::CaseInsensitive)) return std::nullopt;
    // One closing marker is chosen for the whole content, searched after the first "<embed".
    const QString closing = content.contains(QLatin1String("</embed>"), Qt::CaseInsensitive)
                                ? QStringLiteral("</embed>")
                                : QStringLiteral("/>");
    static const QString open = QStringLiteral("<embed");
    const qsizetype start = content.indexOf(open, 0, Qt::CaseInsensitive);
    if (start < 0) return std::nullopt;
    const qsizetype inner = start + open.size();
    const qsizetype end = content.indexOf(closing, inner, Qt::CaseInsensitive);
    if (end < 0) return std::nullopt;
    // The element is rebuilt with the lower-case markers, whatever case the content used.
    return open + content.mid(inner, end - inner) + closing;
}

std::optional<QString> embedPlayerAddress(const QString& content) {
    const std::optional<QString> element = firstEmbedElement(content);
    // The content naming the type elsewhere is not enough; the element itself must name it.
    if (!element || !element->contains(kFlashType, Qt::CaseInsensitive)) return std::nullopt;
    static const QString src = QStringLiteral("src=\"");
    const qsizetype at = element->indexOf(src, 0, Qt::CaseInsensitive);
    if (at < 0) return std::nullopt;
    const qsizetype from = at + src.size();
    // The closing quotation mark is searched from just after `src="`, so an empty src gives an
    // empty address.
    const qsizetype quote = element->indexOf(QLatin1Char('"'), from);
    if (quote < 0) return std::nullopt;
    return element->mid(from, quote - from);
}

QString playPageTitle(const QString& text, const QString& fallback) {
    const qsizetype a = text.indexOf(QLatin1String(",kw ="), 0, Qt::CaseSensitive);
    const qsizetype b = text.indexOf(QLatin1String(",isPlayPage ="), 0, Qt::CaseSensitive);
    // b <= a also covers the two markers overlapping at one position.
    if (a < 0 || b <= a) return fallback;
    // b - a - 1 leaves out the character just before ",isPlayPage =". Example: a = 10 and b = 20
    // give the 9 characters at positions 10 to 18.
    return text.mid(a, b - a - 1);
}

QString pageText(const QByteArray& bytes) {
    // A stateless decoder sets hasError() on any invalid sequence in this one call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return textFromGbk(bytes);
}

}  // namespace quorvi
