// The real program inside a headless sway session with Xwayland, as the
// session's user: what it credits after real focus changes and at a quit,
// read back from its log.
#include "core/state.h"
#include "platform/windowsources/windowsources.h"
#include "process/program.h"
#include "support/scopedenv.h"
#include "support/xserver.h"
#include "wayland/session.h"
#include "support/processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace {

struct Entry {
    QString exe, title, child;
    int minutes = 0;
    bool operator==(const Entry& o) const {
        return exe == o.exe && title == o.title && child == o.child;
    }
};

std::vector<Entry> entries(const QByteArray& text) {
    static const QRegularExpression line(
        R"re(^"[^"]*","[^"]*","([^"]*)","([^"]*)","([^"]*)",(\d+),)re",
        QRegularExpression::MultilineOption);
    std::vector<Entry> out;
    for (auto it = line.globalMatch(QString::fromUtf8(text)); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(1), m.captured(2), m.captured(3), m.captured(4).toInt()});
    }
    return out;
}

// The path a running process of this program reads back as.
QString program(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

class SwayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok());
        // Every tick recorded, every tick autosaved.
        home.ini("[database]\nmintime=0\ndaystokeep=30\n[autosave]\nautosavetime=0\n");
        session.give(home.dir.path());
    }

    QProcess* startzarn(const QStringList& extraenv = {}, const QStringList& unset = {}) {
        QProcessEnvironment env = session.environment();
        env.insert("ZARN_WINDIR", home.windir());
        env.insert("XDG_STATE_HOME", home.dir.path() + "/state");
        env.insert("XDG_CONFIG_HOME", home.dir.path() + "/config");
        env.insert("ZARN_TICK_MS", "100");
        env.insert("ZARN_SPLASH_MS", "50");
        // Nobody types in a headless session: the rule of idle time would hold every new task.
        env.insert("ZARN_AWAY_MS", "0");
        for (const QString& e : extraenv)
            env.insert(e.section('=', 0, 0), e.section('=', 1, -1));
        for (const QString& name : unset)
            env.remove(name);
        return session.spawn(foreveryone(ZARN_BINARY), {}, env);
    }
    // The program's windows are up: it has loaded and samples.
    bool waitzarn(QProcess* zarn) {
        return waitfor([&] {
                   return !session.windowofpid(zarn->processId()).isEmpty() ||
                          zarn->state() == QProcess::NotRunning;
               }) &&
               zarn->state() == QProcess::Running;
    }
    int quit(QProcess* zarn) {
        if (!signalprocess(*zarn, SIGTERM) || !zarn->waitForFinished(20000) || zarn->exitStatus() != QProcess::NormalExit) return -1;
        return zarn->exitCode();
    }

    std::vector<Entry> autosaved() const {
        return entries(home.read(home.setting("autosave", "tempfile")));
    }
    // The task's minutes in the autosave file; -1 while it has none.
    int minutes(const Entry& task) const {
        for (const Entry& e : autosaved())
            if (e.title == task.title && e.child == task.child) return e.minutes;
        return -1;
    }
    // Waits until the task of the window with this title has more minutes
    // than it had. The program's own window, mapped late, may take the focus
    // meanwhile: the window is given it again.
    bool credited(const Entry& task, const QString& title = {}) {
        const int before = minutes(task);
        return waitfor([&] {
            const QJsonObject w = session.window(title.isEmpty() ? task.title : title);
            if (!w.isEmpty() && !w["focused"].toBool()) session.focus(w);
            return minutes(task) > before;
        });
    }
    // Waits for ticks to pass: each one writes a new autosave file, renamed
    // into place, so each one has a new inode.
    bool waitticks(int n) {
        const QString file = home.setting("autosave", "tempfile");
        auto inode = [&] {
            struct stat st {};
            return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
        };
        for (ino_t last = inode(); n > 0; --n)
            if (!waitfor([&] { return inode() != last && (last = inode()) != 0; })) return false;
        return true;
    }
    // A file the session's user owns.
    void put(const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        session.give(path);
    }
    // A window of a client, given the focus.
    bool open(const QString& program, const QStringList& args, const QString& title) {
        session.spawn(program, args);
        return session.waitwindow(title) && session.focus(session.window(title));
    }

    // The session goes first, with the program still writing to its home.
    ProgramHome home;
    SwaySession session;
};

// Run with the source the session's probes choose, and with ZARN_WINDOW_SOURCE.
class SwaySourceTest : public SwayTest, public ::testing::WithParamInterface<QString> {};

TEST_P(SwaySourceTest, EachFocusedWindowIsCreditedToItsTaskWithItsProgram) {
    const bool wlr = GetParam() == "wlr";
    // A terminal whose program renames its window when the test says so.
    const QString fifo = home.dir.path() + "/rename";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    session.give(fifo);
    const QString tk = home.dir.path() + "/dialog.tcl";
    put(tk, "wm title . {Tk main}\ntoplevel .d\nwm title .d {Tk question}\nwm transient .d .\n");
    // The session's own desktop entry for an app id; none for another.
    const QString apps = session.environment().value("HOME") + "/.local/share/applications";
    put(apps + "/zarn.lab.tool.desktop",
        "[Desktop Entry]\nType=Application\nName=Tool\nExec=xterm -e %f\n");

    QProcess* zarn = startzarn({"ZARN_WINDOW_SOURCE=" + GetParam()});
    ASSERT_TRUE(waitzarn(zarn));
    const QString foot = program("/usr/bin/foot"), xterm = program("/usr/bin/xterm");
    const QStringList quiet = {"--log-level=none", "-T"};
    const Entry one{foot, "Native one", ""}, two{foot, "Native two", ""};
    ASSERT_TRUE(open("foot", quiet + QStringList{"Native one", "sleep", "300"}, "Native one"));
    ASSERT_TRUE(credited(one));
    ASSERT_TRUE(open("foot", quiet + QStringList{"Native two", "sleep", "300"}, "Native two"));
    ASSERT_TRUE(credited(two));
    ASSERT_TRUE(session.focus(session.window("Native one")));
    ASSERT_TRUE(credited(one));
    // On an empty workspace no window has the focus.
    session.swaymsg("workspace 2");
    ASSERT_TRUE(waitticks(1));
    const int away = minutes(one);
    ASSERT_TRUE(waitticks(4));
    EXPECT_EQ(minutes(one), away);
    session.swaymsg("workspace 1");

    // Without a process id, an app id names the program through its entry.
    const Entry tool{wlr ? xterm : foot, "Lab tool", ""};
    const Entry noentry{wlr ? "" : foot, "No entry", ""};
    ASSERT_TRUE(open(
        "foot", {"--log-level=none", "--app-id=zarn.lab.tool", "-T", "Lab tool", "sleep", "300"},
        "Lab tool"));
    ASSERT_TRUE(credited(tool));
    ASSERT_TRUE(open(
        "foot", {"--log-level=none", "--app-id=zarn.lab.none", "-T", "No entry", "sleep", "300"},
        "No entry"));
    ASSERT_TRUE(credited(noentry));

    const Entry before{foot, "Before rename", ""}, after{foot, "After rename", ""};
    ASSERT_TRUE(open(
        "foot",
        quiet + QStringList{"Before rename", "sh", "-c",
                            R"(read x < "$0"; printf '\033]2;After rename\007'; exec sleep 300)",
                            fifo},
        "Before rename"));
    ASSERT_TRUE(credited(before));
    put(fifo, "go\n");
    ASSERT_TRUE(credited(after));

    // X11 programs under Xwayland keep their X11 identity.
    const Entry x11{xterm, "X11 terminal", ""};
    ASSERT_TRUE(open("xterm", {"-T", "X11 terminal", "-e", "sleep", "300"}, "X11 terminal"));
    ASSERT_TRUE(credited(x11));
    const Entry dialog{program("/usr/bin/wish"), "Tk main", "Tk question"};
    ASSERT_TRUE(open("wish", {tk}, "Tk question"));
    ASSERT_TRUE(credited(dialog, "Tk question"));

    // Ticks pass on the program's own window, then beside a window that is
    // shown but never gets the focus.
    ASSERT_TRUE(session.focus(session.windowofpid(zarn->processId())));
    ASSERT_TRUE(waitticks(3));
    session.swaymsg(R"(no_focus [title="^Never focused$"])");
    session.spawn("foot", quiet + QStringList{"Never focused", "sleep", "300"});
    ASSERT_TRUE(session.waitwindow("Never focused"));
    ASSERT_TRUE(waitticks(3));

    ASSERT_EQ(quit(zarn), 0);
    const QByteArray text = home.read(home.file("zarn.log"));
    const std::vector<Entry> log = entries(text);
    const std::vector<Entry> tasks = {one, two, tool, noentry, before, after, x11, dialog};
    for (const Entry& task : tasks)
        EXPECT_NE(std::find(log.begin(), log.end(), task), log.end())
            << task.title.toStdString() << " not in\n"
            << text.toStdString();
    // Nothing else: neither the program's own windows nor the one never
    // focused. Tk's main window has the focus until its dialog comes up.
    const Entry tkmain{dialog.exe, dialog.title, ""};
    for (const Entry& e : log)
        EXPECT_TRUE(e == tkmain || std::find(tasks.begin(), tasks.end(), e) != tasks.end())
            << e.title.toStdString() << " in\n"
            << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sources, SwaySourceTest, ::testing::Values(QString(), QString("wlr")),
                         [](const auto& info) {
                             return info.param.isEmpty() ? std::string("Chosen")
                                                         : info.param.toStdString();
                         });

// With the default away time a new task waits until the user is known to be
// there: a terminal read for 5 s without input (sway's idle protocol tells
// from a tick on), then SIGTERM, as at a logout. The quit credits what
// waited, about 50 ticks: 25 minutes in the log.
TEST_F(SwayTest, AQuitCreditsTheTicksThatWaitedForTheUser) {
    QProcess* zarn = startzarn({}, {"ZARN_AWAY_MS"});
    ASSERT_TRUE(waitzarn(zarn));
    // Until sway's first idle notice the user counts as there, as just after
    // starting the program; the terminal comes once that notice is in.
    QThread::msleep(1500);
    const Entry read{program("/usr/bin/foot"), "Read, not typed in", ""};
    ASSERT_TRUE(open("foot", {"--log-level=none", "-T", read.title, "sleep", "300"}, read.title));
    QThread::msleep(5000);
    EXPECT_EQ(minutes(read), -1) << "it waits for the user";
    ASSERT_EQ(quit(zarn), 0);
    const QByteArray text = home.read(home.file("zarn.log"));
    const std::vector<Entry> log = entries(text);
    const auto it = std::find(log.begin(), log.end(), read);
    ASSERT_NE(it, log.end()) << text.toStdString();
    EXPECT_GE(it->minutes, 20);
    EXPECT_LE(it->minutes, 30);
}

TEST_F(SwayTest, ALostSourceIsReplacedAndNothingIsCreditedMeanwhile) {
    // Its windows elsewhere, the program outlives the compositor. Without
    // an X display: the one of this session's Xwayland may soon be another
    // session's.
    QProcess* zarn = startzarn({"QT_QPA_PLATFORM=offscreen"}, {"DISPLAY"});
    ASSERT_TRUE(waitfor([&] { return home.setting("autosave", "tempfile").startsWith('/'); }));
    const QString foot = program("/usr/bin/foot");
    const QStringList quiet = {"--log-level=none", "-T"};
    const Entry before{foot, "Before the end", ""}, after{foot, "After the restart", ""};
    ASSERT_TRUE(open("foot", quiet + QStringList{"Before the end", "sleep", "300"}, before.title));
    ASSERT_TRUE(credited(before));

    // sway ends and its IPC socket with it; the one that comes next has
    // another name, and the foreign-toplevel protocol serves in its place.
    session.stop();
    ASSERT_TRUE(waitticks(1));
    const int ended = minutes(before);
    ASSERT_TRUE(waitticks(4));
    EXPECT_EQ(minutes(before), ended);
    ASSERT_EQ(zarn->state(), QProcess::Running);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(
        open("foot", quiet + QStringList{"After the restart", "sleep", "300"}, after.title));
    ASSERT_TRUE(credited(after));

    ASSERT_EQ(quit(zarn), 0);
    const QByteArray text = home.read(home.file("zarn.log"));
    const std::vector<Entry> log = entries(text);
    ASSERT_EQ(log.size(), 2u) << text.toStdString();
    EXPECT_EQ(log[0], before);
    EXPECT_EQ(log[0].minutes, ended);
    EXPECT_EQ(log[1], after);
}

namespace {

// Where sway keeps the windows of a process: for each, its workspace and
// whether it is on screen ("1 shown", "__i3_scratch hidden").
void placesin(const QJsonObject& node, const QString& workspace, qint64 pid, QStringList& out) {
    const QString here = node["type"] == "workspace" ? node["name"].toString() : workspace;
    if (node.contains("shell") && node["pid"].toInteger() == pid)
        out << here + (node["visible"].toBool() ? " shown" : " hidden");
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node[children].toArray())
            placesin(child.toObject(), here, pid, out);
}

} // namespace

// The program's window where sway keeps it out of sight, its own windows
// through Xwayland and native.
class SwayShelfTest : public SwayTest, public ::testing::WithParamInterface<QString> {
  protected:
    QProcess* startshelved(const QStringList& extraenv = {}) {
        QProcess* zarn = startzarn(QStringList{"QT_QPA_PLATFORM=" + GetParam()} + extraenv);
        EXPECT_TRUE(waitfor([&] { return places(zarn) == "__i3_scratch hidden"; }))
            << places(zarn).toStdString();
        return zarn;
    }
    QString places(QProcess* zarn) const {
        const QByteArray tree = session.run("swaymsg", {"-r", "-t", "get_tree"}).toUtf8();
        QStringList out;
        placesin(QJsonDocument::fromJson(tree).object(), {}, zarn->processId(), out);
        return out.join(", ");
    }
    bool placed(QProcess* zarn, const QString& where) {
        return waitfor([&] { return places(zarn) == where; });
    }
};

TEST_P(SwayShelfTest, ItStartsInTheScratchpadAndASecondStartBringsItWhereTheUserIs) {
    QProcess* zarn = startshelved();
    session.swaymsg("workspace 2");
    QProcess* second = startzarn({"QT_QPA_PLATFORM=" + GetParam()});
    EXPECT_TRUE(placed(zarn, "2 shown")) << places(zarn).toStdString();
    // The second start says why it ends, and ends once that is read.
    ASSERT_TRUE(waitfor([&] { return places(second) == "2 shown"; })) << places(second).toStdString();
    session.swaymsg(QString("[pid=%1] kill").arg(second->processId()));
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_EQ(quit(zarn), 0);
}

TEST_P(SwayShelfTest, TheTrayIconBringsItOutWhereTheUserIsAndPutsItBack) {
    // A session bus of the session's user, with a tray on it.
    const QString socket = session.environment().value("XDG_RUNTIME_DIR") + "/testbus";
    const QString bus = "unix:path=" + socket;
    session.spawn("dbus-daemon", {"--session", "--nofork", "--address=" + bus});
    ASSERT_TRUE(waitfor([&] { return QFile::exists(socket); }));
    QProcessEnvironment env = session.environment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
    QProcess* tray = session.spawn(foreveryone(ZARN_TRAYWATCHER), {}, env);
    const auto items = [&] {
        return session.run("gdbus",
                           {"call", "--session", "--dest", "org.kde.StatusNotifierWatcher",
                            "--object-path", "/StatusNotifierWatcher", "--method",
                            "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                            "RegisteredStatusNotifierItems"},
                           env);
    };
    QProcess* zarn = startshelved({"DBUS_SESSION_BUS_ADDRESS=" + bus});
    ASSERT_TRUE(waitfor([&] { return items().contains(":1."); })) << items().toStdString();
    const auto click = [&] {
        tray->write("click\n");
        tray->waitForBytesWritten(5000);
    };
    click();
    EXPECT_TRUE(placed(zarn, "1 shown")) << places(zarn).toStdString();
    // Left on a workspace the user went away from, it comes where the user is.
    session.swaymsg("workspace 2");
    ASSERT_TRUE(placed(zarn, "1 hidden"));
    click();
    EXPECT_TRUE(placed(zarn, "2 shown")) << places(zarn).toStdString();
    click();
    EXPECT_TRUE(placed(zarn, "__i3_scratch hidden")) << places(zarn).toStdString();
    EXPECT_EQ(quit(zarn), 0);
}

INSTANTIATE_TEST_SUITE_P(Platforms, SwayShelfTest,
                         ::testing::Values(QString("xcb"), QString("wayland")),
                         [](const auto& info) { return info.param.toStdString(); });

// What the probes find in a live session, as --version names it.
TEST_F(SwayTest, VersionNamesTheSourceTheSessionOffers) {
    struct Case {
        QStringList set, unset;
        QString source;
    } cases[] = {
        {{}, {}, "sway"},
        {{"ZARN_WINDOW_SOURCE=wlr"}, {}, "wlr"},
        {{"ZARN_WINDOW_SOURCE=x11"}, {}, "x11"},
        {{}, {"SWAYSOCK"}, "wlr"},
        {{}, {"SWAYSOCK", "WAYLAND_DISPLAY"}, "x11"},
        {{"XDG_SESSION_TYPE=x11"}, {}, "x11"},
        {{"XDG_SESSION_TYPE=tty"}, {}, "sway"},
        {{}, {"SWAYSOCK", "WAYLAND_DISPLAY", "DISPLAY"}, "none"},
        {{"ZARN_WINDOW_SOURCE=sway", "SWAYSOCK=/nonexistent"}, {}, "none"},
    };
    for (const Case& c : cases) {
        QProcessEnvironment env = session.environment();
        for (const QString& e : c.set)
            env.insert(e.section('=', 0, 0), e.section('=', 1));
        for (const QString& name : c.unset)
            env.remove(name);
        const QString out = session.run(foreveryone(ZARN_BINARY), {"--version"}, env);
        EXPECT_TRUE(out.startsWith("Zarn 1.2\nwindow source: " + c.source + " ("))
            << c.set.join(' ').toStdString() << " without " << c.unset.join(' ').toStdString()
            << ": " << out.toStdString();
    }
    // What sway's source cannot see is said.
    const QString out = session.run(foreveryone(ZARN_BINARY), {"--version"});
    EXPECT_TRUE(out.contains("; but the dialog of a native Wayland window is credited as a main "
                             "window with no child title, since sway names no window's parent)"))
        << out.toStdString();
}

// The wlr window source and the idle protocol share one connection to the
// compositor; Qt, drawing off screen, holds none.
TEST_F(SwayTest, TheSourcesShareOneWaylandConnection) {
    QProcess* zarn = startzarn({"ZARN_WINDOW_SOURCE=wlr", "QT_QPA_PLATFORM=offscreen"});
    const Entry counted{program("/usr/bin/foot"), "Counted", ""};
    ASSERT_TRUE(open("foot", {"--log-level=none", "-T", counted.title, "sleep", "300"},
                     counted.title));
    ASSERT_TRUE(credited(counted));
    // An X11 program is described through the desktop's one X connection.
    const Entry x11{program("/usr/bin/xterm"), "X11 counted", ""};
    ASSERT_TRUE(open("xterm", {"-T", x11.title, "-e", "sleep", "300"}, x11.title));
    ASSERT_TRUE(credited(x11));
    QProcessEnvironment env = session.environment();
    const QString socket = env.value("XDG_RUNTIME_DIR") + "/" + env.value("WAYLAND_DISPLAY");
    EXPECT_EQ(connectionsto(zarn->processId(), socket), 1);
    // Xwayland is looked at over one X connection besides Qt's (none here).
    const QString xsocket = "/tmp/.X11-unix/X" + env.value("DISPLAY").mid(1);
    EXPECT_EQ(connectionsto(zarn->processId(), xsocket), 1);
    // Both in use, as a start with the same environment names them.
    env.insert("ZARN_WINDOW_SOURCE", "wlr");
    const QString version = session.run(foreveryone(ZARN_BINARY), {"--version"}, env);
    EXPECT_TRUE(version.contains("window source: wlr") && version.contains("-idle"))
        << version.toStdString();
    EXPECT_EQ(quit(zarn), 0);
}

// A stalled sway (stopped) holds no sample up: its source asks without
// waiting, gives up after a second, and is looked for again with a back-off
// until sway answers.
TEST(SwayStalled, NoSampleWaitsAndTheSourceComesBackWhenSwayAnswers) {
    SwaySession session;
    ASSERT_TRUE(session.ok());
    ScopedEnv env;
    const QProcessEnvironment inside = session.environment();
    for (const QString& name : inside.keys())
        env.set(name.toUtf8().constData(), inside.value(name));
    env.set("ZARN_WINDOW_SOURCE", "sway");
    env.unset("DISPLAY");
    ASSERT_TRUE(session.freeze(true));
    Desktop desktop(std::nullopt);
    ChosenWindowSystem windows(desktop, {maxtextlength});
    EXPECT_EQ(windows.sourcename(), "sway");
    EXPECT_FALSE(windows.settled());
    EXPECT_EQ(windows.sample().window, 0u);
    EXPECT_TRUE(waitfor([&] { return windows.sample(), windows.sourcename() == "none"; }, 3000));
    ASSERT_TRUE(session.freeze(false));
    EXPECT_TRUE(waitfor(
        [&] { return windows.sample(), windows.sourcename() == "sway" && windows.settled(); }));
}
