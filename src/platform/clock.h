// The clock as a service, so tests set the time instead of sleeping.
#pragma once

#include <QDateTime>

class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime now() = 0;    // local date and time of day
    virtual double monotonic() = 0; // seconds on a clock that never goes back
    // Seconds on a clock that also runs while the machine sleeps; the
    // monotonic one stands still meanwhile, so their difference grows by
    // the time slept.
    virtual double boottime() = 0;
};

class SystemClock : public Clock {
  public:
    QDateTime now() override;
    double monotonic() override;
    double boottime() override;
};

// Starts at a fixed moment and moves only when told.
class FakeClock : public Clock {
  public:
    QDateTime current{QDate(2026, 12, 22), QTime(10, 45)};
    double mono = 1000.0;
    double boot = 1500.0;
    QDateTime now() override { return current; }
    double monotonic() override { return mono; }
    double boottime() override { return boot; }
    void advance(double seconds) {
        current = current.addMSecs(qint64(seconds * 1000));
        mono += seconds;
        boot += seconds;
    }
    // The machine sleeps: the time of day and the boot clock move on, the
    // monotonic clock does not.
    void sleep(double seconds) {
        current = current.addMSecs(qint64(seconds * 1000));
        boot += seconds;
    }
};
