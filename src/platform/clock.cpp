#include "platform/clock.h"

#include <time.h>

QDateTime SystemClock::now() {
    return localtime(epochms());
}

QDateTime SystemClock::localtime(qint64 ms) {
    const qint64 minute = ms >= 0 ? ms / 60000 : (ms - 59999) / 60000;
    if (!kept_ || minute != minute_) {
        offset_ = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
        minute_ = minute;
        kept_ = true;
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset_);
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
