// The system clock's time of day: the time zone's offset asked once a
// minute, and followed from the minute it changes.
#include "platform/clock.h"
#include "support/scopedenv.h"

#include <gtest/gtest.h>

#include <time.h>

namespace {

qint64 utc(int year, int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC)
        .toMSecsSinceEpoch();
}

} // namespace

TEST(SystemClock, TheTimeOfDayFollowsATransitionAndANewZone) {
    ScopedEnv env;
    // Central European time by its rule, without a zone file: summer time
    // from 01:00 UTC on the last Sunday of March.
    env.set("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    SystemClock clock;
    const qint64 summer = utc(2026, 3, 29, 1, 0);
    EXPECT_EQ(clock.localtime(summer - 30000).time(), QTime(1, 59, 30));
    EXPECT_EQ(clock.localtime(summer - 1).time(), QTime(1, 59, 59, 999));
    EXPECT_EQ(clock.localtime(summer).time(), QTime(3, 0));
    EXPECT_EQ(clock.localtime(summer + 1000).offsetFromUtc(), 7200);
    // Midnight inside a minute already asked about: the date turns.
    const qint64 midnight = utc(2026, 3, 29, 22, 0);
    EXPECT_EQ(clock.localtime(midnight - 1).date(), QDate(2026, 3, 29));
    EXPECT_EQ(clock.localtime(midnight).date(), QDate(2026, 3, 30));

    // The user's new zone shows from the next minute.
    env.set("TZ", "UTC0");
    tzset();
    EXPECT_EQ(clock.localtime(midnight + 30000).time(), QTime(0, 0, 30));
    EXPECT_EQ(clock.localtime(midnight + 60000).time(), QTime(22, 1));
    EXPECT_EQ(clock.localtime(midnight + 60000).date(), QDate(2026, 3, 29));
}
