#pragma once
#include <QDateTime>

namespace quorvi {

// The current local date and time. Windows that show or compute with the time
// of day ask this service, so that tests can set the clock.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
  public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

}  // namespace quorvi
