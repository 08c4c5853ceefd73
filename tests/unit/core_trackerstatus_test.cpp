// What the tracker on the bus is told: the task the tick credited, and the
// seconds credited today, taken back with the away time and begun afresh
// on a new day.
#include "core/trackerstatus.h"
#include "support/fixture.h"

namespace {

class TrackerStatusTest : public ZarnTest {};

} // namespace

TEST_F(TrackerStatusTest, TodaysSecondsFollowTheCreditsOfTheDay) {
    const int k = addentry("make build", 1, "/usr/bin/xterm");
    const QDateTime today = clock.current, yesterday = today.addDays(-1);
    notecredit(k, today);
    notecredit(k, today);
    // A queued sample of yesterday counts for its own day, not for today.
    notecredit(k, yesterday);
    notetakeback(today);
    notetakeback(yesterday);
    TrackerStatus s = trackerstatus();
    EXPECT_EQ(s.todayseconds, 30);
    EXPECT_EQ(s.program, "/usr/bin/xterm");
    EXPECT_EQ(s.maintitle, "make build");
    // A tick that credits nothing names no task; today's time stays.
    notenocredit();
    s = trackerstatus();
    EXPECT_EQ(s.maintitle, "");
    EXPECT_EQ(s.todayseconds, 30);
    // Past midnight the count begins again, with or without a credit.
    clock.advance(24 * 3600);
    EXPECT_EQ(trackerstatus().todayseconds, 0);
    notecredit(k, clock.current);
    EXPECT_EQ(trackerstatus().todayseconds, 30);
    notetakeback(clock.current);
    notetakeback(clock.current);
    EXPECT_EQ(trackerstatus().todayseconds, 0);
}
