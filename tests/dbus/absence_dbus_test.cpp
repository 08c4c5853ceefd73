// Screen lock, sleep and GNOME's idle time on D-Bus: a private session bus
// and a private bus standing in for the system bus, with stand-in services
// that answer and signal as each case says.
#include "privatebus.h"

#include "platform/away/absencesources.h"
#include "platform/windowsources/windowsources.h"
#include "support/fakes.h"
#include "support/scopedenv.h"
#include "support/xserver.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString fdo = "org.freedesktop.ScreenSaver";
const QString gnome = "org.gnome.ScreenSaver";
const QString login1 = "org.freedesktop.login1";
const QString manager = "/org/freedesktop/login1";
const QString managerinterface = "org.freedesktop.login1.Manager";
const QString session = "/org/freedesktop/login1/session/_31";
const QString sessioninterface = "org.freedesktop.login1.Session";
const QString properties = "org.freedesktop.DBus.Properties";
const QString mutter = "org.gnome.Mutter.IdleMonitor";
const QString mutterpath = "/org/gnome/Mutter/IdleMonitor/Core";
const QString sessionmanager = "org.gnome.SessionManager";
const QString sessionmanagerpath = "/org/gnome/SessionManager";
// The rows of the screen savers and the inhibits of idleness.
const QStringList savers = {fdo, gnome, sessionmanager};

QVariant variant(const QVariant& v) {
    return QVariant::fromValue(QDBusVariant(v));
}

class AbsenceDBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sessionbus.ok());
        ASSERT_TRUE(systembus.ok());
        sessionconnection = sessionbus.connect();
        systemconnection = systembus.connect();
    }
    AbsenceMonitor& make(const QStringList& rows) {
        AbsenceSession s;
        s.sessionbus = sessionconnection;
        s.systembus = systemconnection;
        monitor = std::make_unique<AbsenceMonitor>(clock, makeparts(clock, absencerows(rows), s, 20), 20);
        changes = std::make_unique<QSignalSpy>(monitor.get(), &Absence::changed);
        sleeps = std::make_unique<QSignalSpy>(monitor.get(), &Absence::slept);
        return *monitor;
    }
    bool uses(const QString& source) const { return monitor->sources().contains(source); }
    bool waitcalls(const StandIn& s, const QString& member, size_t n = 1) {
        return waitfor([&] { return s.calls(member).size() >= n; });
    }
    Presence now() const { return monitor->presence(); }

    FakeClock clock;
    PrivateBus sessionbus, systembus;
    QDBusConnection sessionconnection{QString()}, systemconnection{QString()};
    std::unique_ptr<AbsenceMonitor> monitor;
    std::unique_ptr<QSignalSpy> changes, sleeps;
};

// The screen savers' names are listened for from the start; one that comes
// later is used from then on.
TEST_F(AbsenceDBusTest, ScreenSaverThatAppearsLater) {
    AbsenceMonitor& m = make(savers);
    EXPECT_FALSE(m.detects());
    EXPECT_EQ(m.sources(), QStringList{"clock"});
    StandIn kde(sessionbus);
    kde.answer("GetActive", {false});
    ASSERT_TRUE(kde.own(fdo));
    ASSERT_TRUE(waitcalls(kde, "GetActive"));
    EXPECT_EQ(kde.calls("GetActive")[0].path(), "/org/freedesktop/ScreenSaver");
    EXPECT_TRUE(uses(fdo));
    EXPECT_FALSE(uses(gnome));
    EXPECT_TRUE(m.detects());

    for (bool active : {true, false, true}) {
        kde.emitsignal("/ScreenSaver", fdo, "ActiveChanged", {active});
        ASSERT_TRUE(waitfor([&] { return now().locked == active; })) << active;
    }
    EXPECT_EQ(changes->count(), 3);
    // Its owner goes: nothing is locked any more.
    kde.release(fdo);
    EXPECT_TRUE(waitfor([&] { return !now().locked && !uses(fdo); }));
}

TEST_F(AbsenceDBusTest, ScreenLockedAlreadyAtStart) {
    StandIn shell(sessionbus);
    shell.answer("GetActive", {true});
    shell.own(gnome);
    make(savers);
    ASSERT_TRUE(waitfor([&] { return now().locked; }));
    EXPECT_EQ(shell.calls("GetActive")[0].path(), "/org/gnome/ScreenSaver");
    EXPECT_EQ(shell.calls("GetActive")[0].interface(), gnome);
}

// Only the name's current owner is heard; a signal of the wrong shape is
// dropped, also where its value would read as true.
TEST_F(AbsenceDBusTest, ScreenSaverSignalsOfOthersAndOfTheWrongShape) {
    StandIn first(sessionbus);
    first.answer("GetActive", {false});
    first.own(fdo);
    ScreenSaverLock lock(sessionconnection, fdo, "/org/freedesktop/ScreenSaver");
    ASSERT_TRUE(lock.working());

    StandIn other(sessionbus);
    other.emitsignal("/ScreenSaver", fdo, "ActiveChanged", {true});
    ASSERT_TRUE(barrier(other, sessionconnection));
    EXPECT_FALSE(lock.state().locked) << "a sender that does not own the name";

    first.emitsignal("/ScreenSaver", fdo, "ActiveChanged", {QString("true")});
    first.emitsignal("/ScreenSaver", fdo, "ActiveChanged", {true, true});
    first.emitsignal("/ScreenSaver", fdo, "ActiveChanged", {});
    ASSERT_TRUE(barrier(first, sessionconnection));
    EXPECT_FALSE(lock.state().locked) << "arguments of the wrong types";
    // A GetActive answer of the wrong type changes nothing either.
    first.release(fdo);
    other.answer("GetActive", {QString("yes")});
    other.own(fdo);
    ASSERT_TRUE(waitcalls(other, "GetActive"));
    ASSERT_TRUE(barrier(other, sessionconnection));
    EXPECT_FALSE(lock.state().locked);

    // The former owner is no one now.
    first.emitsignal("/ScreenSaver", fdo, "ActiveChanged", {true});
    ASSERT_TRUE(barrier(first, sessionconnection));
    EXPECT_FALSE(lock.state().locked);
    other.emitsignal("/ScreenSaver", fdo, "ActiveChanged", {true});
    EXPECT_TRUE(waitfor([&] { return lock.state().locked; }));
}

// The session bus ends while the screen is locked: no longer locked, said at
// the next tick, and the other sources go on.
TEST_F(AbsenceDBusTest, SessionBusVanishes) {
    StandIn kde(sessionbus);
    kde.answer("GetActive", {true});
    kde.own(fdo);
    StandIn logind(systembus, login1);
    AbsenceMonitor& m = make(savers + QStringList{"logind"});
    ASSERT_TRUE(waitfor([&] { return now().locked; }));
    sessionbus.stop();
    ASSERT_TRUE(waitfor([&] { return !sessionconnection.isConnected(); }));
    EXPECT_FALSE(now().locked);
    const int before = changes->count();
    m.checkclocks();
    EXPECT_EQ(changes->count(), before + 1);
    EXPECT_EQ(m.sources(), QStringList({"logind", "clock"}));
    logind.emitsignal(manager, managerinterface, "PrepareForSleep", {true});
    EXPECT_TRUE(waitfor([&] { return now().sleeping; }));
}

// GNOME's session manager says whether a program inhibits idleness: asked
// at the start and at every inhibitor that comes or goes, from its owner
// only. An inhibit alone detects no absence.
TEST_F(AbsenceDBusTest, IdleInhibitOfTheSessionManager) {
    bool inhibited = true;
    StandIn gnomesession(sessionbus);
    gnomesession.answer("IsInhibited",
                        [&](const QDBusMessage&) { return QVariantList{inhibited}; });
    gnomesession.own(sessionmanager);
    AbsenceMonitor& m = make(savers);
    ASSERT_TRUE(waitfor([&] { return now().inhibited; }));
    const auto asked = gnomesession.calls("IsInhibited");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].path(), sessionmanagerpath);
    EXPECT_EQ(asked[0].interface(), sessionmanager);
    EXPECT_EQ(asked[0].arguments(), QVariantList{uint(8)}); // "the session is not idle"
    EXPECT_TRUE(uses(sessionmanager));
    EXPECT_FALSE(m.detects());
    EXPECT_FALSE(now().absent());

    const QVariant inhibitor =
        QVariant::fromValue(QDBusObjectPath("/org/gnome/SessionManager/Inhibitor7"));
    inhibited = false;
    gnomesession.emitsignal(sessionmanagerpath, sessionmanager, "InhibitorRemoved", {inhibitor});
    ASSERT_TRUE(waitfor([&] { return !now().inhibited; }));
    // Others' word, and the wrong shape, ask nothing.
    inhibited = true;
    StandIn stranger(sessionbus);
    stranger.emitsignal(sessionmanagerpath, sessionmanager, "InhibitorAdded", {inhibitor});
    gnomesession.emitsignal(sessionmanagerpath, sessionmanager, "InhibitorAdded", {7});
    ASSERT_TRUE(barrier(stranger, sessionconnection));
    ASSERT_TRUE(barrier(gnomesession, sessionconnection));
    EXPECT_EQ(gnomesession.calls("IsInhibited").size(), 2u);
    gnomesession.emitsignal(sessionmanagerpath, sessionmanager, "InhibitorAdded", {inhibitor});
    ASSERT_TRUE(waitfor([&] { return now().inhibited; }));
    // A reply of the wrong type changes nothing; the owner gone, nothing inhibits.
    gnomesession.answer("IsInhibited", {QString("yes")});
    gnomesession.emitsignal(sessionmanagerpath, sessionmanager, "InhibitorRemoved", {inhibitor});
    ASSERT_TRUE(waitcalls(gnomesession, "IsInhibited", 4));
    ASSERT_TRUE(barrier(gnomesession, sessionconnection));
    EXPECT_TRUE(now().inhibited);
    gnomesession.release(sessionmanager);
    EXPECT_TRUE(waitfor([&] { return !now().inhibited && !uses(sessionmanager); }));
}

class LogindTest : public AbsenceDBusTest {
  protected:
    void SetUp() override {
        AbsenceDBusTest::SetUp();
        logind = std::make_unique<StandIn>(systembus);
        logind->answer("GetSessionByPID", {QVariant::fromValue(QDBusObjectPath(session))});
        logind->answer("Get",
                       [this](const QDBusMessage&) { return QVariantList{variant(lockedhint)}; });
    }
    void changed(const QVariantMap& values, const QStringList& invalidated = {},
                 const QString& path = session) {
        logind->emitsignal(path, properties, "PropertiesChanged",
                           {sessioninterface, values, invalidated});
    }
    bool lockedafterbarrier() {
        EXPECT_TRUE(barrier(*logind, systemconnection));
        return now().locked;
    }
    std::unique_ptr<StandIn> logind;
    bool lockedhint = false;
};

// This process's session is found by its process id; its LockedHint, asked
// and then followed, and its Lock and Unlock signals tell.
TEST_F(LogindTest, SessionLockedHintAndLockSignals) {
    lockedhint = true;
    logind->own(login1);
    AbsenceMonitor& m = make({"logind"});
    EXPECT_TRUE(uses("logind"));
    ASSERT_TRUE(waitfor([&] { return now().locked; }));
    const auto bypid = logind->calls("GetSessionByPID");
    ASSERT_EQ(bypid.size(), 1u);
    EXPECT_EQ(bypid[0].arguments(), QVariantList{uint(getpid())});
    const auto get = logind->calls("Get")[0];
    EXPECT_EQ(get.path(), session);
    EXPECT_EQ(get.arguments(), QVariantList({sessioninterface, "LockedHint"}));

    changed({{"LockedHint", false}});
    ASSERT_TRUE(waitfor([&] { return !now().locked; }));
    logind->emitsignal(session, sessioninterface, "Lock");
    ASSERT_TRUE(waitfor([&] { return now().locked; }));
    logind->emitsignal(session, sessioninterface, "Unlock");
    ASSERT_TRUE(waitfor([&] { return !now().locked; }));
    // Said to be stale: asked again.
    lockedhint = true;
    changed({}, {"LockedHint"});
    ASSERT_TRUE(waitfor([&] { return now().locked; }));
    changed({{"LockedHint", false}, {"Active", true}});
    ASSERT_TRUE(waitfor([&] { return !now().locked; }));

    // Another session's word, another interface's, and the wrong shapes.
    const QString other = "/org/freedesktop/login1/session/_32";
    logind->emitsignal(other, sessioninterface, "Lock");
    changed({{"LockedHint", true}}, {}, other);
    logind->emitsignal(
        session, properties, "PropertiesChanged",
        {"org.freedesktop.login1.User", QVariantMap{{"LockedHint", true}}, QStringList()});
    changed({{"LockedHint", "true"}});
    logind->emitsignal(session, properties, "PropertiesChanged", {sessioninterface});
    logind->emitsignal(session, sessioninterface, "Lock", {true});
    EXPECT_FALSE(lockedafterbarrier());
    StandIn stranger(systembus);
    stranger.emitsignal(session, sessioninterface, "Lock");
    stranger.emitsignal(session, properties, "PropertiesChanged",
                        {sessioninterface, QVariantMap{{"LockedHint", true}}, QStringList()});
    EXPECT_TRUE(barrier(stranger, systemconnection));
    EXPECT_FALSE(lockedafterbarrier());
    EXPECT_FALSE(m.presence().absent());
}

// Started outside of a session: the one the environment names, else logind's
// choice for the user.
TEST_F(LogindTest, SessionFoundWithoutTheProcessId) {
    logind->answer("GetSessionByPID", [](const QDBusMessage&) { return std::nullopt; });
    logind->answer("GetSession", {QVariant::fromValue(QDBusObjectPath(session))});
    lockedhint = true;
    logind->own(login1);
    for (const QString id : {"", "c7"}) {
        qputenv("XDG_SESSION_ID", id.toUtf8());
        const size_t asked = logind->calls("GetSession").size();
        make({"logind"});
        ASSERT_TRUE(waitfor([&] { return now().locked; })) << qPrintable(id);
        const auto calls = logind->calls("GetSession");
        ASSERT_EQ(calls.size(), asked + 1);
        EXPECT_EQ(calls.back().arguments(), QVariantList{id.isEmpty() ? "auto" : id});
    }
    qunsetenv("XDG_SESSION_ID");
}

// Asleep from PrepareForSleep(true) to PrepareForSleep(false); the sleep is
// reported once, though the clocks show it too.
TEST_F(LogindTest, PrepareForSleep) {
    logind->own(login1);
    AbsenceMonitor& m = make({"logind"});
    logind->emitsignal(manager, managerinterface, "PrepareForSleep", {QString("true")});
    logind->emitsignal(manager, managerinterface, "PrepareForSleep", {1});
    logind->emitsignal(session, managerinterface, "PrepareForSleep", {true});
    ASSERT_TRUE(barrier(*logind, systemconnection));
    EXPECT_FALSE(now().sleeping) << "a wrong shape, or a path that is not the manager's";
    StandIn stranger(systembus);
    stranger.emitsignal(manager, managerinterface, "PrepareForSleep", {true});
    ASSERT_TRUE(barrier(stranger, systemconnection));
    EXPECT_FALSE(now().sleeping) << "a sender that is not logind";

    logind->emitsignal(manager, managerinterface, "PrepareForSleep", {true});
    ASSERT_TRUE(waitfor([&] { return now().sleeping; }));
    EXPECT_TRUE(now().absent());
    const QDateTime fell = clock.now();
    clock.sleep(600);
    logind->emitsignal(manager, managerinterface, "PrepareForSleep", {false});
    ASSERT_TRUE(waitfor([&] { return !now().sleeping; }));
    ASSERT_EQ(sleeps->count(), 1);
    const auto s = (*sleeps)[0][0].value<Slept>();
    EXPECT_EQ(s.source, "logind");
    EXPECT_EQ(s.seconds, 600);
    EXPECT_EQ(s.from, fell);
    EXPECT_EQ(s.to, clock.now());
    EXPECT_EQ(s.at, clock.monotonic());
    clock.advance(1);
    m.checkclocks();
    EXPECT_EQ(sleeps->count(), 1);
}

// logind comes after the start (a system bus restarted) and the bus then
// ends while the machine is said to sleep.
TEST_F(LogindTest, LogindAppearsThenTheBusVanishes) {
    AbsenceMonitor& m = make({"logind"});
    EXPECT_FALSE(uses("logind"));
    logind->own(login1);
    ASSERT_TRUE(waitcalls(*logind, "Get"));
    EXPECT_TRUE(uses("logind"));
    logind->emitsignal(manager, managerinterface, "PrepareForSleep", {true});
    ASSERT_TRUE(waitfor([&] { return now().sleeping; }));
    systembus.stop();
    ASSERT_TRUE(waitfor([&] { return !systemconnection.isConnected(); }));
    EXPECT_FALSE(now().sleeping);
    EXPECT_FALSE(m.detects());
    m.checkclocks();
    EXPECT_EQ(m.presence(), Presence{});
}

class MutterTest : public AbsenceDBusTest {
  protected:
    void SetUp() override {
        AbsenceDBusTest::SetUp();
        shell = shellwith(0);
    }
    std::unique_ptr<StandIn> shellwith(quint64 idletime) {
        auto s = std::make_unique<StandIn>(sessionbus);
        s->answer("AddIdleWatch", {uint(7)});
        s->answer("AddUserActiveWatch", {uint(8)});
        s->answer("RemoveWatch", QVariantList{});
        s->answer("GetIdletime", {idletime});
        return s;
    }
    void fire(StandIn& from, const QVariant& id) {
        from.emitsignal(mutterpath, mutter, "WatchFired", {id});
    }
    std::unique_ptr<StandIn> shell;
};

// An idle watch at the threshold, then a watch for the next input.
TEST_F(MutterTest, IdleWatchThenUserActiveWatch) {
    shell->own(mutter);
    AbsenceMonitor& m = make({mutter});
    ASSERT_TRUE(waitcalls(*shell, "GetIdletime"));
    ASSERT_EQ(shell->calls("AddIdleWatch").size(), 1u);
    EXPECT_EQ(shell->calls("AddIdleWatch")[0].arguments(), QVariantList{quint64(20000)});
    EXPECT_EQ(shell->calls("AddIdleWatch")[0].path(), mutterpath);
    EXPECT_TRUE(uses(mutter));
    ASSERT_TRUE(barrier(*shell, sessionconnection));
    EXPECT_FALSE(now().idle);

    clock.advance(20);
    fire(*shell, uint(8)); // not asked for yet
    fire(*shell, QString("7"));
    fire(*shell, uint(99));
    ASSERT_TRUE(barrier(*shell, sessionconnection));
    EXPECT_FALSE(now().idle);
    fire(*shell, uint(7));
    ASSERT_TRUE(waitfor([&] { return now().idle; }));
    EXPECT_EQ(now().lastinput, clock.monotonic() - 20);
    ASSERT_TRUE(waitcalls(*shell, "AddUserActiveWatch"));
    ASSERT_TRUE(barrier(*shell, sessionconnection));
    clock.advance(40);
    EXPECT_EQ(now().idlefor(clock.monotonic()), 60);
    fire(*shell, uint(8));
    ASSERT_TRUE(waitfor([&] { return !now().idle; }));
    EXPECT_EQ(now().lastinput, clock.monotonic());

    // A new threshold: the old watch goes, one at the new one comes.
    m.setthreshold(60);
    ASSERT_TRUE(waitcalls(*shell, "AddIdleWatch", 2));
    EXPECT_EQ(shell->calls("AddIdleWatch")[1].arguments(), QVariantList{quint64(60000)});
    ASSERT_TRUE(waitcalls(*shell, "RemoveWatch"));
    EXPECT_EQ(shell->calls("RemoveWatch")[0].arguments(), QVariantList{uint(7)});
}

// A watch fires only when the idle time passes it: one idle already at the
// start is read from GetIdletime.
TEST_F(MutterTest, IdleAlreadyAtStart) {
    shell = shellwith(45000);
    shell->own(mutter);
    make({mutter});
    ASSERT_TRUE(waitfor([&] { return now().idle; }));
    EXPECT_EQ(now().lastinput, clock.monotonic() - 45);
    EXPECT_TRUE(waitcalls(*shell, "AddUserActiveWatch"));
}

// GNOME Shell restarts: the new one is asked for watches of its own, and
// the old one's are no longer heard.
TEST_F(MutterTest, ShellRestarts) {
    shell->own(mutter);
    make({mutter});
    ASSERT_TRUE(waitcalls(*shell, "GetIdletime"));
    shell->release(mutter);
    ASSERT_TRUE(waitfor([&] { return !uses(mutter); }));
    auto next = shellwith(0);
    next->own(mutter);
    ASSERT_TRUE(waitcalls(*next, "GetIdletime"));
    ASSERT_EQ(next->calls("AddIdleWatch").size(), 1u);
    fire(*shell, uint(7));
    ASSERT_TRUE(barrier(*shell, sessionconnection));
    EXPECT_FALSE(now().idle);
    fire(*next, uint(7));
    EXPECT_TRUE(waitfor([&] { return now().idle; }));
}

// The session's buses are found by their addresses, GNOME's idle monitor on
// the session bus by its name; the program's own choice then uses them.
TEST(AbsenceDBusProbe, BusesOfTheSession) {
    PrivateBus sessionbus, systembus;
    ASSERT_TRUE(sessionbus.ok() && systembus.ok());
    StandIn shell(sessionbus);
    shell.answer("AddIdleWatch", {uint(1)});
    shell.answer("GetIdletime", QVariantList{quint64(0)});
    shell.own(mutter);
    StandIn logind(systembus, login1);
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DBUS_SESSION_BUS_ADDRESS", sessionbus.address().toUtf8());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", systembus.address().toUtf8());
    shell.own("org.gnome.Shell");
    Desktop desktop;
    EXPECT_TRUE(desktop.offers().sessionbus);
    EXPECT_TRUE(desktop.offers().systembus);
    // The names are asked without waiting: a window chooser chooses with
    // what is known, and again once they come.
    EXPECT_FALSE(desktop.namesknown());
    const auto make = [](const QByteArray& title) {
        return [title](Desktop&, const SourceSettings&) -> std::unique_ptr<WindowSource> {
            return std::make_unique<FakeSource>(title);
        };
    };
    const WindowSourceTable table = {
        {"shell", [](const DesktopOffers& o) { return o.gnomeshell; }, make("Shell window")},
        {"any", [](const DesktopOffers&) { return true; }, make("Any window")}};
    ChosenWindowSystem windows(desktop, {80}, table);
    EXPECT_EQ(windows.sourcename(), "any");
    ASSERT_TRUE(waitfor([&] { return desktop.namesknown(); }));
    EXPECT_TRUE(desktop.offers().mutter);
    EXPECT_EQ(windows.sample().title, "Shell window");
    FakeClock clock;
    const auto absence = makeabsence(desktop, clock);
    EXPECT_EQ(absence->sources(), QStringList({mutter, "logind", "clock"}));
    EXPECT_TRUE(waitfor([&] { return !shell.calls("AddIdleWatch").empty(); }));
    EXPECT_EQ(absencesummary(*absence),
              "Away time from: org.gnome.Mutter.IdleMonitor, logind, clock");
}

// GNOME on an X server without SYNC: idle time is the X server's query
// until GNOME's idle monitor is named on the bus, after the start; the away
// sources are chosen again then, as the window sources are. Xvfb always has
// SYNC: its row is left out, as such a server offers none.
TEST(AbsenceDBusProbe, GnomesIdleMonitorNamedLateTakesOverFromTheXQuery) {
    PrivateBus sessionbus, systembus;
    ASSERT_TRUE(sessionbus.ok() && systembus.ok());
    XServer x(false);
    ASSERT_TRUE(x.ok());
    ScopedEnv env;
    env.set("XDG_SESSION_TYPE", "x11");
    env.set("DISPLAY", x.display());
    env.unset("WAYLAND_DISPLAY");
    env.set("DBUS_SYSTEM_BUS_ADDRESS", systembus.address());
    StandIn shell(sessionbus);
    shell.answer("AddIdleWatch", {uint(7)});
    shell.answer("GetIdletime", QVariantList{quint64(0)});
    Desktop desktop(sessionbus.connect());
    AbsenceSourceTable table = absencesourcetable();
    std::erase_if(table, [](const AbsenceSourceRow& row) { return row.name == "x11-sync"; });
    FakeClock clock;
    const auto absence = makeabsence(desktop, clock, table);
    ASSERT_TRUE(waitfor([&] { return desktop.namesknown(); }));
    absence->checkclocks();
    EXPECT_EQ(absence->sources(), QStringList({"x11-query", "x11-screensaver", "clock"}));

    shell.own(mutter);
    EXPECT_TRUE(waitfor([&] {
        absence->checkclocks();
        return absence->sources().contains(mutter);
    }));
    EXPECT_EQ(absence->sources(), QStringList({mutter, "x11-screensaver", "clock"}));
    EXPECT_TRUE(waitfor([&] { return !shell.calls("AddIdleWatch").empty(); }));
    EXPECT_EQ(absencesummary(*absence),
              "Away time from: org.gnome.Mutter.IdleMonitor, x11-screensaver, clock");
}

} // namespace
