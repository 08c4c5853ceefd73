#include "platform/clock.h"

#include <time.h>

QDateTime SystemClock::now() {
    return QDateTime::currentDateTime();
}

double SystemClock::monotonic() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
