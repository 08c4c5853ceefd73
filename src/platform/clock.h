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

// Starts at a fixed moment and moves only when told.
class FakeClock : public Clock {
  public:
    QDateTime current{QDate(2026, 12, 22), QTime(10, 45)};
    double mono = 1000.0;
    QDateTime now() override { return current; }
    double monotonic() override { return mono; }
    void advance(double seconds) {
        current = current.addMSecs(qint64(seconds * 1000));
        mono += seconds;
    }
};
