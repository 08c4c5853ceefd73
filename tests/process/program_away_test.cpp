// Away time with the real program under Xvfb: typed time is credited and the
// idle time after it is not, a quit credits the time that waited for the
// user, a present program stays credited without input, a locked screen (a
// stand-in screen saver on a private session bus) is away at once, and
// --version names the away sources.
#include "dbus/privatebus.h"
#include "program.h"
#include "support/journalfiles.h"
#include "support/processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

namespace {

const QString screensaver = "org.freedesktop.ScreenSaver";

class AwayProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok());
        // Every tick autosaved, so the file shows what is credited so far.
        ini({});
    }
    void ini(const QByteArray& more) {
        home.ini("[database]\nmintime=0\ndaystokeep=30\n[autosave]\nautosavetime=0\n" + more);
    }
    void work(const QString& title) {
        x.spawn("xterm", {"-T", title, "-e", "sleep", "300"});
        x.activate(x.waitwindow(title));
    }
    // Keys into the active window, a few at a time, until the time is up.
    void typefor(int seconds) {
        QElapsedTimer typing;
        typing.start();
        while (typing.elapsed() < seconds * 1000)
            x.run("xdotool", {"type", "--delay", "50", "xxxxx"});
    }
    // The time a task has in a log's text (its minutes: two ticks make a
    // minute) or a history's (its seconds); -1 where it has none.
    static int timeof(const QByteArray& text, const QString& title) {
        const QRegularExpressionMatch m =
            QRegularExpression("\"" + QRegularExpression::escape(title) + "\",\"\",(\\d+),")
                .match(QString::fromUtf8(text));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    int autosaved(const QString& title) {
        return timeof(home.read(home.setting("autosave", "tempfile")), title);
    }
    int logged(Program& zarn, const QString& title) {
        zarn.signal(SIGTERM);
        EXPECT_EQ(zarn.waitexit(), 0);
        return timeof(home.read(home.file("zarn.log")), title);
    }

    XServer x;
    ProgramHome home;
};

// A tick of 200 ms and away after 2 s: 4 s of typing are 20 ticks, 10
// minutes in the files; the 6 s without input after it earn nothing, and
// typing again earns again.
TEST_F(AwayProgramTest, TypingIsCreditedAndTheIdleTimeAfterItIsNot) {
    Program zarn(x, home.dir.path(), 200, {"ZARN_AWAY_MS=2000"});
    ASSERT_TRUE(zarn.waitwindow());
    work("Typing away");
    typefor(4);
    QThread::msleep(6000);
    const int typed = autosaved("Typing away");
    EXPECT_GE(typed, 8);
    EXPECT_LE(typed, 12);
    typefor(4);
    const int total = logged(zarn, "Typing away");
    EXPECT_GE(total, 16);
    EXPECT_LE(total, 24);
}

// With the default away time a new task waits until the user is known to be
// there: an xterm read for 5 s without a key or the mouse, then the program
// ends by SIGTERM, as at a logout, or with its X server. The quit credits
// what waited, about 25 ticks: 12 minutes in the log, 30 s a tick in the
// day's history.
class AwayQuitTest : public AwayProgramTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AwayQuitTest, CreditsTheTicksThatWaitedForTheUser) {
    ini("[history]\nhost=desk\n");
    Program zarn(x, home.dir.path(), 200, {"ZARN_AWAY_MS="}); // empty: [away] as it comes
    ASSERT_TRUE(zarn.waitwindow());
    const QString title = "Read, not typed in";
    work(title);
    QThread::msleep(5000);
    EXPECT_EQ(autosaved(title), -1) << "it waits for the user";
    if (GetParam() == std::string("SIGTERM")) {
        zarn.signal(SIGTERM);
        EXPECT_EQ(zarn.waitexit(), 0);
    } else {
        x.shutdown(); // the X server, its window manager and the xterm: not the program
        zarn.waitexit();
    }
    ASSERT_FALSE(zarn.running());
    const int read = timeof(home.read(home.file("zarn.log")), title);
    EXPECT_GE(read, 10);
    EXPECT_LE(read, 15);
    // Held in the journal at once, delivered by the quit.
    const QByteArray history = journaldays(home.windir() + "/history/desk");
    EXPECT_GE(journalseconds(history, title), read * 60) << history.constData();
    EXPECT_LE(journalseconds(history, title), read * 60 + 30) << history.constData();
    EXPECT_EQ(history, journaldays(home.state() + "/journal"));
}

INSTANTIATE_TEST_SUITE_P(Ends, AwayQuitTest, ::testing::Values("SIGTERM", "XServerGone"),
                         [](const auto& info) { return std::string(info.param); });

// An xterm on the list of present programs earns the time without input too.
TEST_F(AwayProgramTest, APresentProgramStaysCreditedWithoutInput) {
    ini("[away]\npresent1=" + QFileInfo("/usr/bin/xterm").canonicalFilePath().toUtf8() + "\n");
    Program zarn(x, home.dir.path(), 200, {"ZARN_AWAY_MS=2000"});
    ASSERT_TRUE(zarn.waitwindow());
    work("Watching");
    typefor(1);
    ASSERT_TRUE(waitfor([&] { return autosaved("Watching") >= 1; }));
    const int before = autosaved("Watching");
    QThread::msleep(6000);
    const int watched = autosaved("Watching") - before;
    EXPECT_GE(watched, 12); // 30 ticks, 15 minutes, ±20 %
    EXPECT_LE(watched, 18);
}

// With the rule of idle time off, a locked screen still earns nothing: a
// stand-in screen saver on a private session bus says when it is active.
TEST_F(AwayProgramTest, ALockedScreenIsAwayAtOnce) {
    PrivateBus bus;
    ASSERT_TRUE(bus.ok());
    StandIn saver(bus, screensaver);
    saver.answer("GetActive", {false});
    Program zarn(x, home.dir.path(), 200,
                 {"ZARN_AWAY_MS=0", "DBUS_SESSION_BUS_ADDRESS=" + bus.address()});
    ASSERT_TRUE(zarn.waitwindow());
    ASSERT_TRUE(waitfor([&] { return !saver.calls("GetActive").empty(); }));
    work("Before the lock");
    ASSERT_TRUE(waitfor([&] { return autosaved("Before the lock") >= 2; }));
    saver.emitsignal("/ScreenSaver", screensaver, "ActiveChanged", {true});
    QThread::msleep(400); // the signal on its way, a tick that was under way
    const int locked = autosaved("Before the lock");
    QThread::msleep(2000);
    EXPECT_LE(autosaved("Before the lock") - locked, 1);
    saver.emitsignal("/ScreenSaver", screensaver, "ActiveChanged", {false});
    QThread::msleep(2000);
    EXPECT_GE(autosaved("Before the lock") - locked, 3);
}

// The window source and the X11 away source share one connection to the X
// server, besides Qt's.
TEST_F(AwayProgramTest, TheSourcesShareOneXConnection) {
    Program zarn(x, home.dir.path(), 200, {"ZARN_AWAY_MS=2000"});
    ASSERT_TRUE(zarn.waitwindow());
    work("Counted");
    typefor(1);
    ASSERT_TRUE(waitfor([&] { return autosaved("Counted") >= 1; }));
    const QString socket = "/tmp/.X11-unix/X" + x.display().mid(1).section('.', 0, 0);
    EXPECT_EQ(connectionsto(zarn.pid(), socket), 2);
}

// Without a display it names what a start would use: nothing that tells
// away time on buses without services, then the screen saver that came.
TEST(ProgramVersion, NamesTheAwaySourcesWithoutADisplay) {
    PrivateBus session, system;
    ASSERT_TRUE(session.ok() && system.ok());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("DBUS_SESSION_BUS_ADDRESS", session.address());
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", system.address());
    const auto version = [&] {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(ZARN_BINARY, {"--version"});
        p.waitForFinished(20000);
        EXPECT_EQ(p.exitCode(), 0);
        // The window source's line comes before it.
        return QString::fromUtf8(p.readAllStandardOutput()).section("\naway: ", 1);
    };
    EXPECT_EQ(version(), "Away time cannot be detected on this desktop (only "
                         "sleep, by the clock).\n");
    StandIn saver(session, screensaver);
    saver.answer("GetActive", {false});
    EXPECT_EQ(version(), "Away time from: org.freedesktop.ScreenSaver, clock\n");
}

} // namespace
