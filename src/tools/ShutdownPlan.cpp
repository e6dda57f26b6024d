#include "tools/ShutdownPlan.h"

namespace quorvi {

int hourLimit(int mode) {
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
    if (plan.hoursToGo < 0) plan.hoursToGo += 24;
    plan.remaining = plan.hoursToGo * 3600 + plan.minutesToGo * 60 + plan.secondsToGo;
}

void computeDelay(ShutdownPlan& plan) {
    plan.remaining = plan.hours * 3600 + plan.minutes * 60 + plan.seconds;
}

}  // namespace quorvi
