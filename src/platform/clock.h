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
    // Milliseconds since the epoch: the time of day without a time zone to
    // look up, for a tick that only compares it.
    virtual qint64 epochms() = 0;
};

class SystemClock : public Clock {
  public:
    QDateTime now() override;
    double monotonic() override;
    double boottime() override;
    qint64 epochms() override;
    // The local date and time of a moment (milliseconds since the epoch).
    // The time zone is asked once a minute: its offset changes only on a
    // whole minute, and a tick reads no time zone file. A zone the user
    // chose anew shows from the next minute on.
    QDateTime localtime(qint64 ms);

  private:
    qint64 minute_ = 0; // the minute whose offset is kept
    bool kept_ = false;
    int offset_ = 0; // seconds ahead of UTC
};
