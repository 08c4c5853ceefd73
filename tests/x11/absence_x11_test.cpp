// Idle time and the screen saver of a real X server: input comes from
// xdotool (XTEST, as a keyboard would), the screen saver from xset.
#include "platform/away/absencesources.h"
#include "platform/clock.h"
#include "support/xserver.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

constexpr double threshold = 0.6;
// Seconds between two readings of the same moment: the X server's
// millisecond counter against the monotonic clock, and the time xdotool
// takes to start.
constexpr double slack = 0.15;

class X11AbsenceTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(x.ok()); }
    std::unique_ptr<X11Absence> source(IdleSource idle, bool saver = true) {
        return std::make_unique<X11Absence>(clock, XConnection::open(x.display().toUtf8()), idle, saver, threshold);
    }
    // A key pressed and released; the monotonic moments around it.
    std::pair<double, double> input() {
        const double before = clock.monotonic();
        int code = -1;
        x.run("xdotool", {"key", "shift"}, &code);
        EXPECT_EQ(code, 0);
        return {before, clock.monotonic()};
    }
    // Waits for idle; the moment it was seen.
    double waitidle(const X11Absence& s, bool idle = true) {
        EXPECT_TRUE(waitfor([&] { return s.state().idle == idle; }));
        return clock.monotonic();
    }
    // Lets the event loop run this long.
    void pass(double seconds) {
        QElapsedTimer t;
        t.start();
        waitfor([&] { return t.elapsed() > seconds * 1000; });
    }
    SystemClock clock;
    XServer x;
};

// The alarm fires at the threshold and names the moment of the last input;
// the next input ends it and the alarm is armed again.
TEST_F(X11AbsenceTest, IdleFromTheThresholdUntilTheNextInput) {
    auto s = source(IdleSource::x11alarms);
    ASSERT_TRUE(s->working());
    EXPECT_EQ(s->name(), "x11-sync+screensaver");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto [before, after] = input();
        const double seen = waitidle(*s);
        const double lastinput = s->state().lastinput;
        EXPECT_GE(lastinput, before - slack);
        EXPECT_LE(lastinput, after + slack);
        EXPECT_GE(seen - lastinput, threshold - slack) << "idle before the threshold";
        // The idle time grows while the moment of the last input stays put.
        const double earlier = s->state().idlefor(clock.monotonic());
        pass(0.3);
        EXPECT_TRUE(s->state().idle);
        EXPECT_EQ(s->state().lastinput, lastinput);
        EXPECT_GT(s->state().idlefor(clock.monotonic()), earlier + 0.25);

        const auto [pressed, done] = input();
        waitidle(*s, false);
        EXPECT_GE(s->state().lastinput, pressed - slack);
        EXPECT_LE(s->state().lastinput, done + slack);
        EXPECT_EQ(s->state().idlefor(clock.monotonic()), 0.0);
    }
}

// Started after the user left: idle at once, since the real last input.
TEST_F(X11AbsenceTest, IdleAlreadyWhenStarted) {
    const auto [before, after] = input();
    pass(threshold + 0.3);
    const double made = clock.monotonic();
    auto s = source(IdleSource::x11alarms);
    const double seen = waitidle(*s);
    EXPECT_LT(seen - made, threshold);
    EXPECT_GE(s->state().lastinput, before - slack);
    EXPECT_LE(s->state().lastinput, after + slack);
}

// A longer threshold is waited for from the same last input.
TEST_F(X11AbsenceTest, ThresholdChangedWhileIdle) {
    auto s = source(IdleSource::x11alarms);
    const auto [before, after] = input();
    waitidle(*s);
    s->setthreshold(threshold * 3);
    EXPECT_FALSE(s->state().idle);
    const double seen = waitidle(*s);
    EXPECT_GE(seen - after, threshold * 3 - slack);
    EXPECT_GE(s->state().lastinput, before - slack);
    EXPECT_LE(s->state().lastinput, after + slack);
    // A shorter one than the idle time so far: idle again at once.
    input();
    waitidle(*s, false);
    pass(threshold + 0.2);
    s->setthreshold(threshold);
    waitidle(*s);
}

TEST_F(X11AbsenceTest, ScreenSaverOnCountsUntilInput) {
    auto s = source(IdleSource::x11alarms);
    EXPECT_FALSE(s->state().saver);
    x.run("xset", {"s", "activate"});
    ASSERT_TRUE(waitfor([&] { return s->state().saver; }));
    EXPECT_TRUE(s->state().absent());
    input();
    EXPECT_TRUE(waitfor([&] { return !s->state().saver; }));
    // Already on when the source starts.
    x.run("xset", {"s", "activate"});
    EXPECT_TRUE(waitfor([&] { return source(IdleSource::none)->state().saver; }));
}

// Where the server has no IDLETIME counter, the idle time is asked of
// MIT-SCREEN-SAVER, on a timer of the source's own (Xvfb always has SYNC,
// so the test asks for this source).
TEST(X11AbsenceQuery, IdleTimeAsked) {
    XServer x;
    ASSERT_TRUE(x.ok());
    SystemClock clock;
    X11Absence s(clock, XConnection::open(x.display().toUtf8()), IdleSource::x11query, true, threshold);
    ASSERT_TRUE(s.working());
    EXPECT_EQ(s.name(), "x11-query+screensaver");
    for (int round = 0; round < 2; ++round) {
        const double before = clock.monotonic();
        x.run("xdotool", {"key", "shift"});
        const double after = clock.monotonic();
        ASSERT_TRUE(waitfor([&] { return !s.state().idle; }));
        ASSERT_TRUE(waitfor([&] { return s.state().idle; }));
        EXPECT_GE(clock.monotonic() - s.state().lastinput, threshold - slack);
        EXPECT_GE(s.state().lastinput, before - slack);
        // Asked at most half a threshold after the input, so read no later.
        EXPECT_LE(s.state().lastinput, after + slack);
    }
}

TEST(X11AbsenceProbe, SyncAndScreenSaverFound) {
    XServer x(false);
    ASSERT_TRUE(x.ok());
    const auto c = XConnection::open(x.display().toUtf8());
    ASSERT_TRUE(c);
    DesktopOffers probe;
    probex11(c->get(), probe);
    EXPECT_TRUE(probe.x11sync);
    EXPECT_TRUE(probe.x11saver);
    EXPECT_FALSE(XConnection::open(":65000"));
}

// The server goes away: the source stops counting, and nothing is left idle.
TEST_F(X11AbsenceTest, ServerGone) {
    auto s = source(IdleSource::x11alarms);
    input();
    waitidle(*s);
    x.shutdown();
    EXPECT_TRUE(waitfor([&] { return !s->working(); }));
    EXPECT_FALSE(s->state().idle);
    EXPECT_FALSE(source(IdleSource::x11alarms)->working());
}

} // namespace
