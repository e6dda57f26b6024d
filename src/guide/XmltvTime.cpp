#include "guide/XmltvTime.h"

#include <QDateTime>
#include <QTimeZone>

namespace quorvi {

namespace {

std::optional<int> digits(QStringView text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

}  // namespace

std::optional<qint64> parseXmltvTime(QStringView text, qint64 shiftSeconds) {
    text = text.trimmed();
    qsizetype n = 0;
    while (n < text.size() && text[n].isDigit()) ++n;
    if (n != 12 && n != 14) return std::nullopt;
    const auto y = digits(text, 0, 4), mo = digits(text, 4, 2), d = digits(text, 6, 2),
               h = digits(text, 8, 2), mi = digits(text, 10, 2);
    const auto s = n == 14 ? digits(text, 12, 2) : std::optional<int>(0);
    if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
    const QDate date(*y, *mo, *d);
    const QTime time(*h, *mi, *s);
    if (!date.isValid() || !time.isValid()) return std::nullopt;

    int offset = 0;
    const QStringView rest = text.mid(n).trimmed();
    if (!rest.isEmpty()) {
        if (rest.size() != 5 || (rest[0] != u'+' && rest[0] != u'-')) return std::nullopt;
        const auto oh = digits(rest, 1, 2), om = digits(rest, 3, 2);
        if (!oh || !om || *om > 59 || *oh > 14) return std::nullopt;
        offset = (*oh * 3600 + *om * 60) * (rest[0] == u'-' ? -1 : 1);
    }
    const qint64 utc = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch();
    return utc - offset + shiftSeconds;
}

}  // namespace quorvi
