// The PIN of locked groups: which PINs are taken, and what is kept of one.

#include <gtest/gtest.h>

#include <QStringList>

#include "library/ViewerPin.h"

using namespace quorvi;

namespace {
// The iteration count given to makePinRecord; the record text carries it as its second '$' field,
// as the "pbkdf2-sha256$1000$" prefix check shows.
constexpr int kFast = 1000;  // the derivation's cost is not what these test
}

// Each row is checked twice, so isValidPin and makePinRecord must agree: a PIN the check rejects
// gets no record. A leading space and full-width digits fail here, so in these rows only four to
// eight ASCII digits pass.
TEST(ViewerPinTest, OnlyFourToEightDigitsAreAPin) {
    const std::pair<const char*, bool> rows[] = {
        {"1234", true}, {"12345678", true},   {"0000", true},
        {"123", false}, {"123456789", false}, {"12a4", false},
        {"", false},    {" 1234", false},     {"１２３４", false},  // full-width digits
    };
    for (const auto& [pin, valid] : rows) {
        EXPECT_EQ(isValidPin(QString::fromUtf8(pin)), valid) << pin;
        EXPECT_EQ(makePinRecord(QString::fromUtf8(pin), kFast).has_value(), valid) << pin;
    }
}

// The record text must not hold the PIN, must survive fromText, and must match only the exact PIN.
// The near misses are one digit changed, one digit added, the digits reordered, an empty PIN and
// letters.
TEST(ViewerPinTest, TheRecordKeepsNoPinAndMatchesOnlyIt) {
    const std::optional<PinRecord> record = makePinRecord(u"4821", kFast);
    ASSERT_TRUE(record);
    const QString text = record->toText();
    EXPECT_FALSE(text.contains(QStringLiteral("4821")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    const std::optional<PinRecord> read = PinRecord::fromText(text);
    ASSERT_TRUE(read);
    EXPECT_TRUE(pinMatches(u"4821", *read));
    for (const char* other : {"4822", "48210", "1284", "", "abcd"})
        EXPECT_FALSE(pinMatches(QString::fromUtf8(other), *read)) << other;
    // The same PIN twice gives two records (a fresh salt each time).
    EXPECT_NE(makePinRecord(u"4821", kFast)->toText(), text);
}

TEST(ViewerPinTest, BrokenRecordsAreNotRead) {
    const QString good = makePinRecord(u"1234", kFast)->toText();
    // Splitting on '$' puts the salt at index 2 and the key at index 3, so each broken variant
    // below changes one field of a real record.
    const QStringList parts = good.split('$');
    const QString salt = parts[2], key = parts[3];
    const QStringList broken{
        QString(),
        QStringLiteral("1234"),
        "pbkdf2-sha1$1000$" + salt + "$" + key,
        "pbkdf2-sha256$10$" + salt + "$" + key,
        "pbkdf2-sha256$99999999999$" + salt + "$" + key,
        "pbkdf2-sha256$1000$!!$" + key,
        "pbkdf2-sha256$1000$" + salt + "$AAAA",
    };
    // The rejected inputs are an empty text, a bare PIN, another hash name, a count of 10, a count
    // beyond a 32-bit int, a salt that is not base64, and a replaced key.
    for (const QString& bad : broken) EXPECT_FALSE(PinRecord::fromText(bad)) << bad.toStdString();
}
