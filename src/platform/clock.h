// The clock as a service, so tests set the time instead of sleeping.
#pragma once

#include <QDateTime>

class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime now() = 0;    // local date and time of day
    virtual double monotonic() = 0; // seconds on a clock that never goes back
};

class SystemClock : public Clock {
  public:
    QDateTime now() override;
    double monotonic() override;
};
