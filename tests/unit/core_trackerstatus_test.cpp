// What the tracker on the bus is told: the task the tick credited, and this
// machine's seconds credited today, earlier runs' included, taken back with
// the away time and begun afresh on a new day.
#include "core/taskdb.h"
#include "core/trackerstatus.h"
#include "persistence/history.h"
#include "support/fixture.h"

namespace {

class TrackerStatusTest : public ZarnTest {
  protected:
    void credit(const QDateTime& when) {
        pws = "make build";
        ws = "";
        exename = "/usr/bin/xterm";
        sampletaken = when;
        ASSERT_TRUE(recordsample());
    }
};

} // namespace

TEST_F(TrackerStatusTest, TodaysSecondsFollowTheCreditsOfTheDay) {
    historyhost = "desk";
    const QDateTime today = clock.current, yesterday = today.addDays(-1);
    // An earlier run's tick of today, in the journal.
    credit(today);
    resettrackerstatus();
    credit(today);
    credit(today);
    // A queued sample of yesterday counts for its own day, not for today.
    credit(yesterday);
    takeback({"make build", "", 0, today, "/usr/bin/xterm"});
    takeback({"make build", "", 0, yesterday, "/usr/bin/xterm"});
    TrackerStatus s = trackerstatus();
    EXPECT_EQ(s.todayseconds, 60);
    EXPECT_EQ(s.program, "/usr/bin/xterm");
    EXPECT_EQ(s.maintitle, "make build");
    // A tick that credits nothing names no task; today's time stays.
    notenocredit();
    s = trackerstatus();
    EXPECT_EQ(s.maintitle, "");
    EXPECT_EQ(s.todayseconds, 60);
    // Past midnight the count begins again, with or without a credit.
    clock.advance(24 * 3600);
    EXPECT_EQ(trackerstatus().todayseconds, 0);
    credit(clock.current);
    EXPECT_EQ(trackerstatus().todayseconds, 30);
    takeback({"make build", "", 0, clock.current, "/usr/bin/xterm"});
    takeback({"make build", "", 0, clock.current, "/usr/bin/xterm"});
    EXPECT_EQ(trackerstatus().todayseconds, 0);
}
