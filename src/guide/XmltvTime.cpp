/*
 * Turns XMLTV time strings into seconds since the epoch, UTC. parseXmltvTime reads the leading run
 * of digits as a date and time, filling the parts left out with the start of their period. It then
 * reads an optional zone, either as a numeric offset or as a name looked up in kZones through
 * xmltvZoneOffset, and subtracts the offset. digits reads fixed-width decimal fields and rejects
 * any other character.
 */
#include "guide/XmltvTime.h"

#include <QDateTime>
#include <QTimeZone>

namespace quorvi {

namespace {

// The range must lie within text; callers check the size before asking.
std::optional<int> digits(QStringView text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

struct ZoneName {
    const char* name;
    int hours;
    int minutes = 0;
};

// The names guides write, with the offsets the XMLTV tools read them as
// (CST is US Central; IST and other names with several meanings are left out).
constexpr ZoneName kZones[] = {
    {"UTC", 0},   {"UT", 0},    {"GMT", 0},   {"Z", 0},         {"WET", 0},       {"WEST", 1},
    {"BST", 1},   {"CET", 1},   {"CEST", 2},  {"MET", 1},       {"MEST", 2},      {"EET", 2},
    {"EEST", 3},  {"MSK", 3},   {"EST", -5},  {"EDT", -4},      {"CST", -6},      {"CDT", -5},
    {"MST", -7},  {"MDT", -6},  {"PST", -8},  {"PDT", -7},      {"AKST", -9},     {"AKDT", -8},
    {"HST", -10}, {"AST", -4},  {"ADT", -3},  {"NST", -3, -30}, {"NDT", -2, -30}, {"HKT", 8},
    {"SGT", 8},   {"AWST", 8},  {"JST", 9},   {"KST", 9},       {"ACST", 9, 30},  {"ACDT", 10, 30},
    {"AEST", 10}, {"AEDT", 11}, {"NZST", 12}, {"NZDT", 13},
};

// "+hhmm", "-hh:mm" or "+hh".
std::optional<int> numericOffset(QStringView rest) {
    // The caller only comes here when the first character is '+' or '-'.
    const int sign = rest[0] == u'-' ? -1 : 1;
    std::optional<int> oh, om = 0;
    if (rest.size() == 5) {
        oh = digits(rest, 1, 2);
        om = digits(rest, 3, 2);
    } else if (rest.size() == 6 && rest[3] == u':') {
        oh = digits(rest, 1, 2);
        om = digits(rest, 4, 2);
    } else if (rest.size() == 3) {
        oh = digits(rest, 1, 2);
    } else {
        return std::nullopt;
    }
    // Hours above 14 or minutes above 59 are rejected. For example, "-05:30" gives -(5*3600 +
    // 30*60) = -19800.
    if (!oh || !om || *om > 59 || *oh > 14) return std::nullopt;
    return sign * (*oh * 3600 + *om * 60);
}

}  // namespace

std::optional<int> xmltvZoneOffset(QStringView name) {
    for (const ZoneName& zone : kZones)
        if (name.compare(QLatin1String(zone.name), Qt::CaseInsensitive) == 0)
            return zone.hours * 3600 + zone.minutes * 60;
    return std::nullopt;
}

std::optional<qint64> parseXmltvTime(QStringView text, qint64 shiftSeconds) {
    text = text.trimmed();
    qsizetype n = 0;
    while (n < text.size() && text[n] >= u'0' && text[n] <= u'9') ++n;
    // The digit run must be even and between 4 and 14 digits long, so "20260" (5 digits) is
    // rejected.
    if (n < 4 || n > 14 || n % 2 != 0) return std::nullopt;
    // The parts left out are the first month, day, hour, minute or second.
    const auto part = [&](qsizetype from, int otherwise) {
        // "2026030112" has n = 10, which gives hour 12 and minute 0 and second 0 from the
        // defaults.
        return n >= from + 2 ? digits(text, from, 2) : std::optional<int>(otherwise);
    };
    const auto y = digits(text, 0, 4), mo = part(4, 1), d = part(6, 1), h = part(8, 0),
               mi = part(10, 0), s = part(12, 0);
    if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
    const QDate date(*y, *mo, *d);
    const QTime time(*h, *mi, *s);
    // QDate and QTime reject values such as month 13, 30 February or hour 24.
    if (!date.isValid() || !time.isValid()) return std::nullopt;

    int offset = 0;
    // Trimming accepts a space between the digits and the zone, as in "20260301120000 +0100".
    const QStringView rest = text.mid(n).trimmed();
    if (!rest.isEmpty()) {
        const auto zone =
            rest[0] == u'+' || rest[0] == u'-' ? numericOffset(rest) : xmltvZoneOffset(rest);
        if (!zone) return std::nullopt;
        offset = *zone;
    }
    const qint64 utc = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch();
    // "20260301120000 +0100" becomes 11:00 UTC: the local time minus the 3600-second offset, and
    // then the shift is added.
    return utc - offset + shiftSeconds;
}

}  // namespace quorvi
