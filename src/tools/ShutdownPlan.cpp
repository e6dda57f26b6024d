/*
 * Validates the time a shutdown plan was given and turns it into a count of seconds for the
 * countdown, and words a power-off failure for the user. timeIsValid and invalidTimeText both use
 * hourLimit, so the accepted range and the warning text always agree. computeTimeOfDay or
 * computeDelay then fills `remaining`, which the window hands to its countdown.
 */
#include "tools/ShutdownPlan.h"

namespace quorvi {

int hourLimit(int mode) {
    // A delay may run up to 71 hours; a time of day only goes up to hour 23.
    return mode == ShutdownPlan::Delay ? 71 : 23;
}

bool timeIsValid(const ShutdownPlan& plan) {
    return plan.hours >= 0 && plan.hours <= hourLimit(plan.mode) && plan.minutes >= 0 &&
           plan.minutes <= 59 && plan.seconds >= 0 && plan.seconds <= 59;
}

QString invalidTimeText(int mode) {
    return QStringLiteral(
               "错误的时间。\"小时\"的值应在0-%1之间，\"分钟\"的值应在0-59之间，"
               "\"秒\"的值也应在0-59之间。")
        .arg(hourLimit(mode));
}

void computeTimeOfDay(ShutdownPlan& plan, const QTime& now) {
    // Subtracts field by field and borrows like written subtraction. For example, now 22:30:50 and
    // a target of 01:15:10 give seconds -40 → 20 (borrow), minutes 15-30-1 = -16 → 44 (borrow),
    // hours 1-22-1 = -22 → 2. That makes remaining 2*3600 + 44*60 + 20 = 9860.
    plan.secondsToGo = plan.seconds - now.second();
    plan.minutesToGo = plan.minutes - now.minute();
    plan.hoursToGo = plan.hours - now.hour();
    if (plan.secondsToGo < 0) {
        plan.secondsToGo += 60;
        plan.minutesToGo -= 1;
    }
    if (plan.minutesToGo < 0) {
        plan.minutesToGo += 60;
        plan.hoursToGo -= 1;
    }
    // A target equal to now gives 0 hours, not 24, so it powers off at once.
    if (plan.hoursToGo < 0) plan.hoursToGo += 24;
    plan.remaining = plan.hoursToGo * 3600 + plan.minutesToGo * 60 + plan.secondsToGo;
}

void computeDelay(ShutdownPlan& plan) {
    plan.remaining = plan.hours * 3600 + plan.minutes * 60 + plan.seconds;
}

QString powerOffFailureReason(const QString& error) {
    const auto has = [&error](const char* word) {
        // Each test is a case-insensitive substring match on the service's error text.
        return error.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    QString reason;
    // The groups are tested in order and the first match wins: an error mentioning both
    // "AccessDenied" and "Timeout" is reported as a permission problem.
    if (has("AccessDenied") || has("InteractiveAuthorizationRequired") || has("NotAuthorized") ||
        has("inhibit"))
        reason = QStringLiteral("系统不允许本程序关机（没有权限，或有其他程序或用户阻止关机）");
    else if (has("ServiceUnknown") || has("no system bus") || has("no power service"))
        reason = QStringLiteral("找不到系统的关机服务");
    else if (has("NoReply") || has("Timeout") || has("pending"))
        reason = QStringLiteral("系统没有回应关机请求");
    else
        reason = QStringLiteral("系统拒绝了关机请求");
    // The raw error is appended on its own line in parentheses only when there is one.
    if (!error.isEmpty()) reason += QStringLiteral("\r\n（") + error + QStringLiteral("）");
    return reason;
}

}  // namespace quorvi
