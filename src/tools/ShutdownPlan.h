#pragma once
#include <QString>
#include <QTime>

namespace quorvi {

// Program-wide state of the timed shutdown (one plan at a time). It outlives
// ShutdownWindow; the window's countdown timer drives it.
struct ShutdownPlan {
    enum Mode { TimeOfDay = 1, Delay = 2 };

    int mode = TimeOfDay;
    // The values read from the three edit boxes when the plan started.
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    // Time of day only: the time from the start to the chosen time of day.
    int hoursToGo = 0;
    int minutesToGo = 0;
    int secondsToGo = 0;
    // Seconds until the power-off; decremented every second down to 0.
    int remaining = 0;
    // The power-off is asked for once per plan, whatever the answer.
    bool powerOffRequested = false;
};

// The highest hour value a mode accepts (and the hours box offers).
int hourLimit(int mode);

// Whether the plan's hours, minutes and seconds are valid for its mode.
bool timeIsValid(const ShutdownPlan& plan);

// The warning shown when they are not.
QString invalidTimeText(int mode);

// Sets the time to go and the remaining seconds of a time-of-day plan started
// at `now`: a time that has passed today means that time tomorrow, so the
// result lies from 0 seconds to 23:59:59.
void computeTimeOfDay(ShutdownPlan& plan, const QTime& now);

// Sets the remaining seconds of a delay plan.
void computeDelay(ShutdownPlan& plan);

// Why a power-off failed, for the user: a short reason by the kind of
// failure the power service reported in `error`, followed by its own words.
QString powerOffFailureReason(const QString& error);

}  // namespace quorvi
