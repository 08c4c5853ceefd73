#include "platform/clock.h"

#include <time.h>

QDateTime SystemClock::now() {
    return QDateTime::currentDateTime();
}

namespace {

double seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

double SystemClock::monotonic() {
    return seconds(CLOCK_MONOTONIC);
}

double SystemClock::boottime() {
    return seconds(CLOCK_BOOTTIME);
}

qint64 SystemClock::epochms() {
    return QDateTime::currentMSecsSinceEpoch();
}
