// Guide times in every form guides write: a leading part of the date and
// time, with a numeric offset, a zone name or no zone at all.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "guide/XmltvTime.h"

namespace quorvi::test {
namespace {

// 2026-03-01 12:00:00 UTC.
const qint64 kNoon =
    QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();

struct TimeCase {
    const char* text;
    std::optional<qint64> expected;  // nothing: refused
};

const TimeCase kTimes[] = {
    // How much of the date and time is given.
    {"20260301120000", kNoon},
    {"20260301120030", kNoon + 30},
    {"202603011200", kNoon},
    {"2026030112", kNoon},
    {"20260301", kNoon - 12 * 3600},
    {"202603", kNoon - 12 * 3600},
    {"2026", kNoon - 12 * 3600 - 59 * 86400},
    {"  20260301120000  ", kNoon},
    // Numeric offsets.
    {"20260301120000 +0000", kNoon},
    {"20260301200000 +0800", kNoon},
    {"20260301070000 -0500", kNoon},
    {"20260301173000 +05:30", kNoon},
    {"20260301083000 -03:30", kNoon},
    {"20260301200000+0800", kNoon},
    {"20260301210000 +09", kNoon},
    {"202603012000 +0800", kNoon},
    {"20260301 +0100", kNoon - 13 * 3600},
    // Zone names, in either case.
    {"20260301120000 UTC", kNoon},
    {"20260301120000 GMT", kNoon},
    {"20260301120000 Z", kNoon},
    {"20260301120000Z", kNoon},
    {"20260301130000 BST", kNoon},
    {"20260301130000 CET", kNoon},
    {"20260301140000 CEST", kNoon},
    {"20260301140000 EET", kNoon},
    {"20260301150000 EEST", kNoon},
    {"20260301120000 WET", kNoon},
    {"20260301130000 WEST", kNoon},
    {"20260301070000 EST", kNoon},
    {"20260301080000 EDT", kNoon},
    {"20260301060000 CST", kNoon},
    {"20260301070000 CDT", kNoon},
    {"20260301050000 MST", kNoon},
    {"20260301060000 MDT", kNoon},
    {"20260301040000 PST", kNoon},
    {"20260301050000 PDT", kNoon},
    {"20260301210000 JST", kNoon},
    {"20260301210000 jst", kNoon},
    // Refused: impossible dates, times and zones, odd lengths, no digits.
    {"20261301120000", std::nullopt},
    {"20260230120000", std::nullopt},
    {"20260301250000", std::nullopt},
    {"20260301126000", std::nullopt},
    {"2026030112000", std::nullopt},
    {"202", std::nullopt},
    {"202603011200001", std::nullopt},
    {"20260301120000 +9900", std::nullopt},
    {"20260301120000 +0860", std::nullopt},
    {"20260301120000 +08:", std::nullopt},
    {"20260301120000 +8", std::nullopt},
    {"20260301120000 XYZ", std::nullopt},
    {"20260301120000 IST", std::nullopt},
    {"20260301120000 UTC+1", std::nullopt},
    {"yesterday", std::nullopt},
    {"", std::nullopt},
};

TEST(XmltvTime, EveryForm) {
    for (const TimeCase& c : kTimes) {
        const auto got = parseXmltvTime(QString::fromLatin1(c.text));
        EXPECT_EQ(got, c.expected) << '"' << c.text << '"';
    }
}

TEST(XmltvTime, ShiftMovesTheTime) {
    EXPECT_EQ(parseXmltvTime(u"20260301120000 BST", -5400), kNoon - 3600 - 5400);
}

}  // namespace
}  // namespace quorvi::test
