/*
 * Tests the shutdown arithmetic without building the window. A table of plans is validated and,
 * when valid, turned into the seconds left, either to a time of day from a given clock time or
 * after a delay. The tests also check the hour limit in each mode's warning text, the reading of
 * integers from edit-box text, and how a SpinEdit steps and clamps.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/ui/SpinEdit.h"
#include "tools/ShutdownPlan.h"

using namespace quorvi;

namespace {

// Mode 1 rows are described as times of day and mode 2 rows as delays; now is used only by mode 1
// rows, and the three numbers are what the boxes hold.
struct PlanCase {
    const char* what;
    int mode;
    QTime now;
    int hours, minutes, seconds;
    bool valid;
    int remaining;  // when valid
};

// Worked rows: at 23:59:50 a target of 0:00:05 has already passed today, so 10 s to midnight plus
// 5 gives 15. From 8:15:40 to 9:00:00 is 44 min 20 s, which is 2660. A target equal to now gives
// 0, not a full day. 50 hours fails as a time of day but gives 180000 s as a delay, whose hour
// limit is 71.
const PlanCase kPlans[] = {
    {"a few seconds before midnight", 1, {23, 59, 50}, 0, 0, 5, true, 15},
    {"passed today: tomorrow", 1, {10, 30, 20}, 10, 30, 10, true, 86390},
    {"the current second: now", 1, {10, 30, 20}, 10, 30, 20, true, 0},
    {"later today", 1, {8, 15, 40}, 9, 0, 0, true, 2660},
    {"the last second of the day", 1, {0, 0, 0}, 23, 59, 59, true, 86399},
    {"hours 24", 1, {12, 0, 0}, 24, 0, 0, false, 0},
    {"minutes 60", 1, {12, 0, 0}, 23, 60, 0, false, 0},
    {"seconds 60", 1, {12, 0, 0}, 0, 0, 60, false, 0},
    {"negative hours", 1, {12, 0, 0}, -1, 0, 0, false, 0},
    {"50 hours as a time of day", 1, {12, 0, 0}, 50, 0, 0, false, 0},
    {"50 hours as a delay", 2, {12, 0, 0}, 50, 0, 0, true, 180000},
    {"the longest delay", 2, {12, 0, 0}, 71, 59, 59, true, 71 * 3600 + 59 * 60 + 59},
    {"72 hours", 2, {12, 0, 0}, 72, 0, 0, false, 0},
    {"delay minutes 60", 2, {12, 0, 0}, 0, 60, 0, false, 0},
    {"a minute and a half", 2, {23, 59, 59}, 0, 1, 30, true, 90},
    {"no delay", 2, {12, 0, 0}, 0, 0, 0, true, 0},
};

TEST(ShutdownPlanArithmetic, ValidationAndRemainingSeconds) {
    for (const PlanCase& c : kPlans) {
        SCOPED_TRACE(c.what);
        ShutdownPlan plan;
        plan.mode = c.mode;
        plan.hours = c.hours;
        plan.minutes = c.minutes;
        plan.seconds = c.seconds;
        // Validation is checked before anything is computed, and invalid rows stop here, so their
        // remaining column is never read.
        ASSERT_EQ(timeIsValid(plan), c.valid);
        if (!c.valid) continue;
        if (c.mode == ShutdownPlan::TimeOfDay)
            computeTimeOfDay(plan, c.now);
        else
            computeDelay(plan);
        EXPECT_EQ(plan.remaining, c.remaining);
        // A time-of-day result stays under one day, so its split into hours, minutes and seconds
        // must fit a clock face.
        if (c.mode == ShutdownPlan::TimeOfDay) {
            EXPECT_GE(plan.hoursToGo, 0);
            EXPECT_LE(plan.hoursToGo, 23);
            EXPECT_GE(plan.minutesToGo, 0);
            EXPECT_LE(plan.minutesToGo, 59);
            EXPECT_GE(plan.secondsToGo, 0);
            EXPECT_LE(plan.secondsToGo, 59);
        }
    }
}

TEST(ShutdownPlanArithmetic, WarningTextsNameTheModesHourLimit) {
    EXPECT_EQ(invalidTimeText(1),
              QStringLiteral("错误的时间。\"小时\"的值应在0-23之间，\"分钟\"的值应在0-59之间，"
                             "\"秒\"的值也应在0-59之间。"));
    EXPECT_EQ(invalidTimeText(2),
              QStringLiteral("错误的时间。\"小时\"的值应在0-71之间，\"分钟\"的值应在0-59之间，"
                             "\"秒\"的值也应在0-59之间。"));
}

// Leading spaces and a sign are accepted and trailing text is ignored. A hex prefix and a
// full-width digit are not read as numbers, and values beyond int are clamped to INT_MAX or
// INT_MIN.
TEST(EditBoxNumber, ReadsTheLeadingIntegerAndZeroForNonNumbers) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"  ", 0},
        {"7", 7},
        {" 12 ", 12},
        {"12abc", 12},
        {"-5", -5},
        {"+3", 3},
        {"0x10", 0},
        {"３", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(leadingInteger(QString::fromUtf8(c.text)), c.value);
    }
}

// Stepping starts from the typed value and clamps the result: 50 + 1 gives 23, 23 − 30 gives 0,
// and unreadable text counts as 0, so +2 gives 2.
TEST(EditBoxNumber, SpinButtonsStepWithinTheRangeAndTypedTextIsKept) {
    SpinEdit edit;
    edit.setRange(0, 23);
    edit.setText(QStringLiteral("50"));  // typed: kept although above the range
    EXPECT_EQ(edit.text(), QStringLiteral("50"));
    edit.stepBy(1);
    EXPECT_EQ(edit.text(), QStringLiteral("23"));
    edit.stepBy(-30);
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    edit.setText(QStringLiteral("abc"));
    edit.stepBy(2);
    EXPECT_EQ(edit.text(), QStringLiteral("2"));
    edit.setText(QStringLiteral("30"));
    edit.setMaximum(71);  // a new range leaves the text alone
    EXPECT_EQ(edit.text(), QStringLiteral("30"));
    edit.stepBy(1);
    EXPECT_EQ(edit.text(), QStringLiteral("31"));
}

}  // namespace
