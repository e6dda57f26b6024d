/*
 * Tests the helpers that turn a component's QVariant answer into int, double, bool or text.
 */
#include <gtest/gtest.h>

#include <limits>

#include "hosting/ResultConversion.h"

namespace quorvi {
namespace {

struct IntCase {
    const char* what;
    QVariant value;
    int expected;
};

TEST(ResultConversion, IntegerResultsTruncateTowardZeroAndKeepTheLow32Bits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Worked cases: 4294967295.0 is 0xFFFFFFFF, so its low 32 bits read as -1. 2^31 wraps to
    // INT_MIN, and -2^31 - 1 wraps to INT_MAX. NaN, infinity, 1e30 (beyond 64 bits), non-numeric
    // text and an invalid variant all give 0.
    const IntCase cases[] = {
        {"2.9", 2.9, 2},
        {"-2.9", -2.9, -2},
        {"0.5", 0.5, 0},
        {"-0.5", -0.5, 0},
        {"whole double", 300.0, 300},
        {"int", 7, 7},
        {"2^32 + 5 as integer", QVariant::fromValue(qlonglong(0x100000005LL)), 5},
        {"2^32 - 1 as double", 4294967295.0, -1},
        {"2^31 as double", 2147483648.0, std::numeric_limits<int>::min()},
        {"-2^31 - 1 as double", -2147483649.0, std::numeric_limits<int>::max()},
        {"unsigned 2^32 - 2", QVariant::fromValue(qulonglong(0xFFFFFFFEULL)), -2},
        {"numeric text", QStringLiteral("12.7"), 12},
        {"true", true, 1},
        {"not a number", QStringLiteral("abc"), 0},
        {"empty answer", QVariant(), 0},
        {"NaN", nan, 0},
        {"infinity", inf, 0},
        {"beyond 64 bits", 1e30, 0},
    };
    for (const IntCase& c : cases) EXPECT_EQ(resultToInt32(c.value), c.expected) << c.what;
}

TEST(ResultConversion, DoublesBooleansAndTextsAsTheyCome) {
    EXPECT_DOUBLE_EQ(resultToDouble(0.5), 0.5);
    EXPECT_DOUBLE_EQ(resultToDouble(-2.9), -2.9);
    EXPECT_DOUBLE_EQ(resultToDouble(3), 3.0);
    // An invalid variant and non-numeric text both read as 0.0 rather than failing.
    EXPECT_DOUBLE_EQ(resultToDouble(QVariant()), 0.0);
    EXPECT_DOUBLE_EQ(resultToDouble(QStringLiteral("x")), 0.0);

    EXPECT_TRUE(resultToBool(true));
    EXPECT_FALSE(resultToBool(false));
    EXPECT_FALSE(resultToBool(QVariant()));

    EXPECT_EQ(resultToText(QStringLiteral("高清")), QStringLiteral("高清"));
    EXPECT_TRUE(resultToText(QVariant()).isEmpty());
}

}  // namespace
}  // namespace quorvi
