// The real program under Xvfb: one instance, the right window credited and
// its own never, every way it ends, and recovery after it was killed.
#include "program.h"
#include "screenreader.h"

#include "dbus/privatebus.h"
#include "persistence/logfile.h"
#include "platform/profile.h"
#include "support/processes.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include <signal.h>
#include <sys/stat.h>

namespace {

QByteArray entries(const QString& title, int count) {
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += "\"20261222\",\"10:45\",\"/usr/bin/prog\",\"" + title.toUtf8() + " " +
               QByteArray::number(i) + "\",\"\",12,\"202612221045\"\r\n";
    return out;
}

QStringList listing(const QString& dir) {
    QStringList out;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        out << f.fileName() + " " + QString::number(f.size()) + " " +
                   QString::number(f.lastModified().toMSecsSinceEpoch());
    return out;
}

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok());
        // Every tick recorded, every tick autosaved.
        home.ini("[database]\nmintime=0\ndaystokeep=30\n[autosave]\nautosavetime=0\n");
    }
    // An xterm with this title, active.
    unsigned long work(const QString& title) {
        x.spawn("xterm", {"-T", title, "-e", "sleep", "300"});
        const unsigned long id = x.waitwindow(title);
        x.activate(id);
        return id;
    }
    // A start that recovers what it must, and a quit at once.
    void startandquit() {
        Program zarn(x, home.dir.path(), 60000);
        ASSERT_TRUE(zarn.waitwindow());
        zarn.signal(SIGTERM);
        ASSERT_EQ(zarn.waitexit(), 0);
    }
    void put(const QString& path, const QByteArray& data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // A run that recorded this title and autosaved it, then was killed.
    void crashafter(const QString& title) {
        Program zarn(x, home.dir.path());
        ASSERT_TRUE(zarn.waitwindow());
        work(title);
        ASSERT_TRUE(waitfor([&] { return autosaved(title); }));
        zarn.signal(SIGKILL);
        zarn.waitexit();
    }
    // The autosave file holds the task with at least a minute, which a load
    // keeps (one tick is written as 0 minutes).
    bool autosaved(const QString& title) {
        return holds(home.read(home.setting("autosave", "tempfile")), title);
    }
    static bool holds(const QByteArray& text, const QString& title) {
        return QRegularExpression(QRegularExpression::escape(title) + "\",\"\",[1-9]")
            .match(QString::fromUtf8(text))
            .hasMatch();
    }
    // Keys pressed in the program's main window, restored and active.
    void press(Program& zarn, const QString& keys) {
        x.run("xdotool", {"windowmap", "--sync", QString::number(zarn.window)});
        x.activate(zarn.window);
        x.run("xdotool", {"key", keys});
    }
    // A message box of the program: its dialog that is neither minimised nor
    // gone (the splash has the same name).
    unsigned long messagebox(Program& zarn) {
        const QStringList ids = x.run("xdotool", {"search", "--pid", QString::number(zarn.pid())})
                                    .split('\n', Qt::SkipEmptyParts);
        for (const QString& id : ids)
            if (id.toULong() != zarn.window &&
                x.run("xprop", {"-id", id, "WM_STATE"}).contains("Normal") &&
                x.run("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"}).contains("DIALOG"))
                return id.toULong();
        return 0;
    }
    // What the window manager says of a copy's windows: their states and kinds.
    QString windowsof(Program& zarn) {
        QString out;
        // Without --all, xdotool lists the windows that match the name or the process.
        const QStringList ids = x.run("xdotool", {"search", "--pid", QString::number(zarn.pid())})
                                    .split('\n', Qt::SkipEmptyParts);
        for (const QString& id : ids)
            out += x.run("xprop", {"-id", id, "WM_STATE", "_NET_WM_WINDOW_TYPE"});
        return out;
    }
    // Waits for a message box and answers it with Enter.
    bool answer(Program& zarn) {
        unsigned long box = 0;
        if (!waitfor([&] { return (box = messagebox(zarn)) != 0; })) return false;
        x.activate(box);
        x.run("xdotool", {"key", "Return"});
        return waitfor([&] { return messagebox(zarn) != box; });
    }
    // Waits for a message box whose text begins so, as a screen reader reads
    // it, and answers it; its whole text, empty when none came.
    QString told(Program& zarn, ScreenReader& reader, const QString& start) {
        QString text;
        if (!waitfor([&] { return !(text = reader.find(start).name).isEmpty(); }, 20000))
            return {};
        return answer(zarn) ? text : QString();
    }
    // The main window's line that tells of the log's saves, and its tooltip.
    ScreenReader::Shown statusline(ScreenReader& reader) {
        for (const char* start : {"Log ", "Zarn started "})
            if (const ScreenReader::Shown s = reader.find(start); !s.name.isEmpty()) return s;
        return {};
    }
    // The files of the state directory, by name.
    QStringList statefiles() const {
        return QDir(home.state()).entryList(QDir::Files | QDir::System, QDir::Name);
    }
    // The autosave file in the state directory holds the task with at least
    // a minute, also where the tempfile key could not name it.
    bool autosavedbeside(const QString& title) {
        for (const QString& f : statefiles())
            if (!f.contains('.') && holds(home.read(home.state() + "/" + f), title)) return true;
        return false;
    }
    XServer x;
    ProgramHome home;
};

} // namespace

TEST(ProgramStart, WithoutADisplaySaysSoInOneLineAndWritesNothing) {
    const QString neither =
        "Zarn needs a graphical desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set.\n";
    const struct {
        QStringList env; // NAME=value, or NAME alone to unset it
        QString said;
    } cases[] = {
        {{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, neither},
        {{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM"}, neither},
        {{"DISPLAY", "WAYLAND_DISPLAY=wayland-9", "QT_QPA_PLATFORM=xcb"},
         "Zarn needs a graphical desktop session: DISPLAY is not set.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env.join(' ').toStdString());
        ProgramHome home;
        QProcessEnvironment env =
            homeenvironment(QProcessEnvironment::systemEnvironment(), home.dir.path());
        for (const QString& e : c.env)
            if (e.contains('='))
                env.insert(e.section('=', 0, 0), e.section('=', 1));
            else
                env.remove(e);
        QProcess zarn;
        zarn.setProcessEnvironment(env);
        zarn.start(ZARN_BINARY, {});
        ASSERT_TRUE(zarn.waitForFinished(20000));
        EXPECT_EQ(zarn.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(zarn.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(zarn.readAllStandardError()), c.said);
        EXPECT_EQ(zarn.readAllStandardOutput(), "");
        EXPECT_EQ(QDir(home.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList());
    }
}

TEST(ProgramStart, TheOffscreenPlatformNeedsNoDisplay) {
    ProgramHome home;
    QProcessEnvironment env =
        homeenvironment(QProcessEnvironment::systemEnvironment(), home.dir.path());
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess zarn;
    zarn.setProcessEnvironment(env);
    zarn.setProcessChannelMode(QProcess::ForwardedChannels);
    zarn.start(ZARN_BINARY, {});
    ASSERT_TRUE(zarn.waitForStarted());
    // Started up once its autosave file is named.
    ASSERT_TRUE(waitfor([&] {
        return !home.setting("autosave", "tempfile").startsWith("<") ||
               zarn.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(zarn.state(), QProcess::Running);
    ASSERT_TRUE(signalprocess(zarn, SIGTERM));
    ASSERT_TRUE(zarn.waitForFinished(20000));
    EXPECT_EQ(zarn.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zarn.exitCode(), 0);
}

// The language is the environment's, as gettext reads it, also where the
// system has no such locale made: the help and a refusal before any window,
// then the real program's status line and Qt's own buttons of a question.
TEST_F(ProgramTest, ItSpeaksTheLanguageTheEnvironmentAsksFor) {
    const struct {
        QStringList env; // NAME=value; LC_ALL is unset unless given
        QString help, refusal;
        QString seen; // in --version's words on the window source
    } cases[] = {
        {{"LANG=de_DE.UTF-8"}, "Aufruf: zarn", "zarn: unbekannte Option --bogus", " zu sehen"},
        {{"LANG=C", "LC_MESSAGES=de_DE.UTF-8"},
         "Aufruf: zarn",
         "zarn: unbekannte Option --bogus",
         " zu sehen"},
        {{"LANG=en_GB.UTF-8", "LANGUAGE=fr:de"},
         "Aufruf: zarn",
         "zarn: unbekannte Option --bogus",
         " zu sehen"},
        // The C locale speaks English whatever LANGUAGE asks.
        {{"LC_ALL=C.UTF-8", "LANGUAGE=de"}, "Usage: zarn", "zarn: unknown option --bogus", " seen"},
        {{"LANG=en_GB.UTF-8"}, "Usage: zarn", "zarn: unknown option --bogus", " seen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env.join(' ').toStdString());
        QProcessEnvironment env = homeenvironment(QProcessEnvironment::systemEnvironment(), home.dir.path());
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
            env.remove(name);
        for (const QString& e : c.env)
            env.insert(e.section('=', 0, 0), e.section('=', 1));
        for (const QString& arg : QStringList{"--help", "--bogus", "--version"}) {
            QProcess zarn;
            zarn.setProcessEnvironment(env);
            zarn.start(ZARN_BINARY, {arg});
            ASSERT_TRUE(zarn.waitForFinished(20000));
            const QString out = QString::fromUtf8(zarn.readAllStandardOutput() + zarn.readAllStandardError());
            if (arg == "--version")
                EXPECT_TRUE(out.section('\n', 1, 1).contains(c.seen)) << out.toStdString();
            else
                EXPECT_TRUE(out.startsWith(arg == "--help" ? c.help : c.refusal))
                    << out.toStdString();
        }
    }

    ScreenReader reader;
    ASSERT_TRUE(reader.ok());
    Program zarn(x, home.dir.path(), 200, reader.environment() << "LC_ALL=" << "LANG=de_DE.UTF-8");
    ASSERT_TRUE(zarn.waitwindow());
    press(zarn, "ctrl+p");
    unsigned long box = 0;
    ASSERT_TRUE(waitfor([&] { return (box = messagebox(zarn)) != 0; }));
    EXPECT_TRUE(waitfor([&] { return !reader.find("Eine Kopie Ihrer Zarn-Datenbank drucken?").name.isEmpty(); }));
    for (const char* button : {"Ja", "Nein"})
        EXPECT_EQ(reader.find(button).name, button);
    EXPECT_FALSE(reader.find("Zarn gestartet vor ").name.isEmpty());
    x.activate(box);
    x.run("xdotool", {"key", "Escape"});
    EXPECT_TRUE(waitfor([&] { return messagebox(zarn) != box; }));
    zarn.signal(SIGTERM);
    EXPECT_EQ(zarn.waitexit(), 0);
}

TEST_F(ProgramTest, SecondInstanceEndsAndTouchesNothing) {
    Program first(x, home.dir.path());
    ASSERT_TRUE(first.waitwindow());
    const QStringList before = listing(home.windir());
    Program second(x, home.dir.path());
    unsigned long box = 0;
    ASSERT_TRUE(waitfor([&] {
        box = x.run("xdotool",
                    {"search", "--all", "--pid", QString::number(second.pid()), "--name", "^Zarn$"})
                  .split('\n', Qt::SkipEmptyParts)
                  .value(0)
                  .toULong();
        return box != 0;
    }));
    x.activate(box);
    x.run("xdotool", {"key", "Return"});
    EXPECT_EQ(second.waitexit(), 1);
    EXPECT_TRUE(first.running());
    EXPECT_EQ(listing(home.windir()), before);
    first.signal(SIGTERM);
    EXPECT_EQ(first.waitexit(), 0);
}

// Copies started at the same instant race for the lock: one runs, and every
// other one shows its message.
TEST_F(ProgramTest, OfCopiesStartedAtOnceExactlyOneRuns) {
    constexpr int rounds = 20, copies = 5;
    for (int round = 0; round < rounds; ++round) {
        // From nothing, or from the lock that the last round's copy left when it was killed.
        if (round % 2 == 0) {
            QDir(home.windir()).removeRecursively();
            QDir(home.state()).removeRecursively();
        }
        std::vector<std::unique_ptr<Program>> started;
        for (int i = 0; i < copies; ++i)
            started.push_back(std::make_unique<Program>(x, home.dir.path(), 60000));
        int running = 0, refused = 0;
        ASSERT_TRUE(waitfor(
            [&] {
                running = refused = 0;
                for (auto& zarn : started) {
                    const QString windows = windowsof(*zarn);
                    if (windows.contains("Iconic"))
                        ++running;
                    else if (windows.contains("_NET_WM_WINDOW_TYPE_DIALOG") &&
                             windows.contains("Normal"))
                        ++refused;
                }
                return running + refused == copies;
            },
            60000))
            << "round " << round << ": " << running << " running, " << refused << " refused";
        EXPECT_EQ(running, 1) << "round " << round;
    }
}

// Round after round in one session, the copy that loses the race says so:
// its box, with its text, stays until it is answered, and the running copy
// goes on.
TEST_F(ProgramTest, EveryCopyThatFindsAnotherRunningSaysSo) {
    ScreenReader reader;
    ASSERT_TRUE(reader.ok());
    const QStringList env = reader.environment();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Program one(x, home.dir.path(), 60000, env), other(x, home.dir.path(), 60000, env);
        Program *runs = nullptr, *refused = nullptr;
        waitfor(
            [&] {
                for (Program* zarn : {&one, &other}) {
                    if (windowsof(*zarn).contains("Iconic"))
                        runs = zarn;
                    else if (messagebox(*zarn) != 0)
                        refused = zarn;
                }
                return (runs && refused) || !one.running() || !other.running();
            },
            30000);
        ASSERT_TRUE(runs && refused) << "running: " << one.running() << " " << other.running();
        EXPECT_TRUE(waitfor(
            [&] { return !reader.find("Zarn already running", refused->pid()).name.isEmpty(); }));
        ASSERT_TRUE(answer(*refused));
        EXPECT_EQ(refused->waitexit(), 1);
        EXPECT_TRUE(runs->running());
        runs->signal(SIGTERM);
        EXPECT_EQ(runs->waitexit(), 0);
    }
}

// With a display to start on, an argument that neither the program nor Qt
// knows ends it with a line that names it, before anything is written or
// recorded; Qt's own options start it as ever.
TEST_F(ProgramTest, AnArgumentNeitherItNorQtKnowsEndsItBeforeAnythingIsWritten) {
    const QStringList before = listing(home.windir());
    const QList<QStringList> refused = {
        {"--bogus"}, {"--reprot"}, {"-x"}, {"notes.txt"}, {"-display", x.display(), "-session"},
    };
    for (const QStringList& args : refused) {
        SCOPED_TRACE(args.join(' ').toStdString());
        Program zarn(x, home.dir.path(), 200, {}, args);
        EXPECT_EQ(zarn.waitexit(), 2);
        const QString said = QString::fromUtf8(zarn.errors());
        EXPECT_TRUE(QRegularExpression("^zarn: [^\n]*" + QRegularExpression::escape(args.last()) +
                                       "[^\n]*\n$")
                        .match(said)
                        .hasMatch())
            << said.toStdString();
        EXPECT_EQ(listing(home.windir()), before);
        EXPECT_EQ(QDir(home.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"win"});
    }
    // As a session manager restarts it, and with Qt's options of both forms.
    Program zarn(
        x, home.dir.path(), 200, {},
        {"-session", "10d2e4a6b7_1", "-display", x.display(), "--style=Fusion", "--reverse"});
    ASSERT_TRUE(zarn.waitwindow());
    zarn.signal(SIGTERM);
    EXPECT_EQ(zarn.waitexit(), 0);
}

TEST_F(ProgramTest, CreditsTheActiveWindowNotItsOwn) {
    Program zarn(x, home.dir.path());
    ASSERT_TRUE(zarn.waitwindow());
    work("Real work");
    QThread::msleep(1200);
    // The program's own window, restored and active, earns nothing.
    x.run("xdotool", {"windowmap", QString::number(zarn.window)});
    x.activate(zarn.window);
    QThread::msleep(1000);
    zarn.signal(SIGTERM);
    ASSERT_EQ(zarn.waitexit(), 0);
    const QByteArray log = home.read(home.file("zarn.log"));
    EXPECT_TRUE(
        log.startsWith("\"start date\",\"start time\",\"path\\program\",\"main task title\","
                       "\"child window\",\"minutes\",\"startcode\"\r\n"));
    EXPECT_TRUE(log.contains(",\"Real work\",\"\","));
    EXPECT_TRUE(log.contains(QFileInfo("/usr/bin/xterm").canonicalFilePath().toUtf8()));
    EXPECT_FALSE(log.contains("\"Zarn\""));
    EXPECT_EQ(home.setting("autosave", "tempfile"), "");
    EXPECT_TRUE(QDir(home.state()).entryList(QDir::Files).isEmpty());
}

// Without the X-Resource extension a process id is only what a window
// claims: the program's own window still earns nothing, and another
// program's window that claims the program's process id is credited.
TEST_F(ProgramTest, WithoutXResourceTheOwnWindowIsKnownByItsId) {
    XServer bare(true, false, {"-extension", "X-Resource"});
    ASSERT_TRUE(bare.ok());
    Program zarn(bare, home.dir.path());
    ASSERT_TRUE(zarn.waitwindow());
    bare.spawn("xterm", {"-T", "Borrowed id", "-e", "sleep", "300"});
    const unsigned long id = bare.waitwindow("Borrowed id");
    ASSERT_NE(id, 0u);
    bare.run("xprop", {"-id", QString::number(id), "-f", "_NET_WM_PID", "32c", "-set",
                       "_NET_WM_PID", QString::number(zarn.pid())});
    // The window manager may make the xterm active before its claim is set:
    // a title of its own from here on keeps that earlier entry apart.
    for (const char* property : {"WM_NAME", "_NET_WM_NAME"})
        bare.run("xprop", {"-id", QString::number(id), "-f", property, "8u", "-set", property,
                           "Claimed id"});
    bare.activate(id);
    EXPECT_TRUE(waitfor([&] { return autosaved("Claimed id"); }));
    bare.run("xdotool", {"windowmap", QString::number(zarn.window)});
    bare.activate(zarn.window);
    QThread::msleep(1000);
    zarn.signal(SIGTERM);
    ASSERT_EQ(zarn.waitexit(), 0);
    const QByteArray log = home.read(home.file("zarn.log"));
    EXPECT_TRUE(log.contains(QFileInfo(ZARN_BINARY).canonicalFilePath().toUtf8() +
                             "\",\"Claimed id\",\"\","));
    EXPECT_FALSE(log.contains("\"Zarn\""));
}

TEST_F(ProgramTest, HangupAndInterruptSaveToo) {
    for (int sig : {SIGHUP, SIGINT}) {
        QFile::remove(home.file("zarn.log"));
        Program zarn(x, home.dir.path());
        ASSERT_TRUE(zarn.waitwindow());
        work(QString("Signal %1").arg(sig));
        QThread::msleep(800);
        zarn.signal(sig);
        ASSERT_EQ(zarn.waitexit(), 0) << sig;
        EXPECT_TRUE(
            home.read(home.file("zarn.log")).contains(QString("Signal %1").arg(sig).toUtf8()));
    }
}

TEST_F(ProgramTest, KilledRunIsRecoveredFromTheAutosave) {
    crashafter("Before the crash");
    const QString crashed = home.setting("autosave", "tempfile");
    EXPECT_FALSE(home.read(home.file("zarn.log")).contains("Before the crash"));
    Program again(x, home.dir.path(), 60000);
    ASSERT_TRUE(again.waitwindow());
    EXPECT_FALSE(QFile::exists(crashed));
    // Killed again before any tick: the recovered entries are still safe.
    const QString current = home.setting("autosave", "tempfile");
    EXPECT_NE(current, crashed);
    EXPECT_TRUE(home.read(current).contains("Before the crash"));
    again.signal(SIGTERM);
    ASSERT_EQ(again.waitexit(), 0);
    EXPECT_TRUE(home.read(home.file("zarn.log")).contains("Before the crash"));
    EXPECT_EQ(home.setting("autosave", "tempfile"), "");
}

TEST_F(ProgramTest, KilledRunReachesTheLogAndThenTheBackupWhenEachStartBeginsANewLog) {
    home.ini("[database]\nmintime=0\ndaystokeep=0\nmakebackup=1\n[autosave]\nautosavetime=0\n");
    crashafter("Lost unless recovered");
    {
        Program zarn(x, home.dir.path(), 60000);
        ASSERT_TRUE(zarn.waitwindow());
        EXPECT_TRUE(home.read(home.file("zarn.log")).contains("Lost unless recovered"));
        zarn.signal(SIGTERM);
        ASSERT_EQ(zarn.waitexit(), 0);
    }
    {
        Program zarn(x, home.dir.path());
        ASSERT_TRUE(zarn.waitwindow());
        work("Next run");
        QThread::msleep(800);
        zarn.signal(SIGTERM);
        ASSERT_EQ(zarn.waitexit(), 0);
    }
    EXPECT_TRUE(home.read(home.file("zarn.bak")).contains("Lost unless recovered"));
    EXPECT_TRUE(home.read(home.file("zarn.log")).contains("Next run"));
}

TEST_F(ProgramTest, KilledBetweenTheTwoWritesOfASaveTheNextStartHasTheNewerSave) {
    crashafter("Before");
    // No tick autosaves from now on: the quit's save is the only one.
    ASSERT_EQ(writeprofilestring(home.file("zarn.ini"), "autosave", "autosavetime", "60"), 0);
    {
        Program zarn(x, home.dir.path(), 200, {seams, "ZARN_STOP_IN_SAVE=1"});
        ASSERT_TRUE(zarn.waitwindow());
        work("After");
        QThread::msleep(1000);
        zarn.signal(SIGTERM);
        ASSERT_TRUE(waitfor([&] { return stopped(zarn.pid()); }));
        zarn.signal(SIGKILL);
        zarn.waitexit();
    }
    startandquit();
    const QByteArray log = home.read(home.file("zarn.log"));
    EXPECT_TRUE(log.contains("\"Before\""));
    EXPECT_TRUE(log.contains("\"After\""));
}

TEST_F(ProgramTest, ALogOnAMediumThatWasOutIsKeptWhenTheRecoveredDatabaseIsSaved) {
    // A removable medium's directory, gone while the medium is out.
    const QString medium = "/media/zarn-test-" + QFileInfo(home.dir.path()).fileName();
    ASSERT_FALSE(QFileInfo::exists(medium));
    const std::unique_ptr<const QString, void (*)(const QString*)> unplug(
        &medium, [](const QString* dir) { QDir(*dir).removeRecursively(); });
    home.ini("[database]\nmintime=0\ndaystokeep=30\nlogfilepath=" + medium.toUtf8() +
             "/\n[autosave]\nautosavetime=0\n");
    {
        Program zarn(x, home.dir.path());
        ASSERT_TRUE(answer(zarn)); // "ERROR 68": the log is not there to be read
        ASSERT_TRUE(zarn.waitwindow());
        work("While the medium was out"); // the history beside it waits in the journal: no box
        ASSERT_TRUE(waitfor([&] { return autosaved("While the medium was out"); }));
        zarn.signal(SIGTERM);
        ASSERT_EQ(zarn.waitexit(), 0); // the final save fails, the autosave file holds it
    }
    // The medium is back, with its log.
    const QByteArray log = logheading + entries("On the medium", 6);
    ASSERT_TRUE(QDir().mkpath(medium));
    put(medium + "/zarn.log", log);
    startandquit();
    EXPECT_EQ(home.read(medium + "/zarn.log.unread-1"), log);
    EXPECT_TRUE(home.read(medium + "/zarn.log").contains("\"While the medium was out\""));
    EXPECT_TRUE(home.read(medium + "/zarn.err")
                    .contains("It is kept as " + medium.toUtf8() + "/zarn.log.unread-1."));
}

// Ctrl+S with the log's medium out writes no log anywhere, and nothing the
// program shows says it saved: its message, the status line and the
// history's message tell what happened.
TEST_F(ProgramTest, ASaveWithTheLogsMediumOutSaysTheLogIsNotSaved) {
    const QString medium = "/media/zarn-test-" + QFileInfo(home.dir.path()).fileName();
    ASSERT_FALSE(QFileInfo::exists(medium));
    home.ini("[database]\nmintime=0\ndaystokeep=30\nlogfilepath=" + medium.toUtf8() +
             "/logs/\n[autosave]\nautosavetime=0\n");
    ScreenReader reader;
    ASSERT_TRUE(reader.ok());
    Program zarn(x, home.dir.path(), 200, reader.environment());
    EXPECT_EQ(told(zarn, reader, "ERROR 68"), "ERROR 68: Drive " + medium + ": not available.");
    ASSERT_TRUE(zarn.waitwindow());
    const unsigned long xterm = work("While the medium is out");
    // The first tick meets the history's folder beside the log: said without a box.
    ASSERT_TRUE(waitfor([&] { return autosaved("While the medium is out"); }));
    ASSERT_TRUE(waitfor([&] {
        return zarn.errors().contains("Zarn could not write the history to " + medium.toUtf8() +
                                      "/logs/history/");
    })) << zarn.errors().toStdString();

    press(zarn, "ctrl+s");
    const QString log = medium + "/logs/zarn.log";
    EXPECT_EQ(told(zarn, reader, "Zarn could not write the log file"),
              "Zarn could not write the log file " + log +
                  ": drive not available.\nThe database stays in memory, and the log file "
                  "keeps its last saved state.");
    const ScreenReader::Shown status = statusline(reader);
    EXPECT_EQ(status.name, "Log not saved: drive not available");
    EXPECT_TRUE(status.description.startsWith("Zarn could not write the log file " + log +
                                              ": drive not available.\nIt has not been saved "
                                              "since Zarn started at "))
        << status.description.toStdString();
    // Back at work, autosaves go on, and the line still tells the log is not saved.
    x.activate(xterm);
    const QString autosave = home.setting("autosave", "tempfile");
    const QByteArray before = home.read(autosave);
    ASSERT_TRUE(waitfor([&] { return home.read(autosave) != before; }));
    EXPECT_EQ(statusline(reader).name, "Log not saved: drive not available");
    EXPECT_TRUE(home.read(home.file("zarn.err"))
                    .contains("Zarn could not write the log file " + log.toUtf8() +
                              ": drive not available."));
    zarn.signal(SIGTERM);
    EXPECT_EQ(zarn.waitexit(), 0); // the autosave file keeps the work
    EXPECT_FALSE(QFileInfo::exists(medium)) << "no folder made where the medium belongs";
    EXPECT_FALSE(QFileInfo::exists(home.file("zarn.log")));
    EXPECT_TRUE(autosaved("While the medium is out"));
}

// Ctrl+S after the log's directory went saves the log where the settings
// file is, and says so; the status line tells of that save.
TEST_F(ProgramTest, ASaveAfterTheLogsDirectoryWentSaysWhereTheLogWent) {
    const QString logs = home.dir.path() + "/logs";
    ASSERT_TRUE(QDir().mkpath(logs) && QDir().mkpath(home.dir.path() + "/history"));
    home.ini("[database]\nmintime=0\ndaystokeep=30\nlogfilepath=" + logs.toUtf8() +
             "/\n[autosave]\nautosavetime=0\n[history]\nfolder=" + home.dir.path().toUtf8() +
             "/history\n");
    ScreenReader reader;
    ASSERT_TRUE(reader.ok());
    Program zarn(x, home.dir.path(), 200, reader.environment());
    ASSERT_TRUE(zarn.waitwindow());
    work("Before the folder went");
    ASSERT_TRUE(waitfor([&] { return autosaved("Before the folder went"); }));
    ASSERT_TRUE(QDir(logs).removeRecursively());
    press(zarn, "ctrl+s");
    EXPECT_EQ(told(zarn, reader, "The log's directory"),
              "The log's directory " + logs + "/ is not there: Zarn saved the log as " +
                  home.file("zarn.log") + " and keeps it there from now on.");
    EXPECT_EQ(statusline(reader).name, "Log last saved 0 minutes ago");
    EXPECT_TRUE(home.read(home.file("zarn.log")).contains("\"Before the folder went\""));
    EXPECT_FALSE(QFileInfo::exists(logs));
    zarn.signal(SIGTERM);
    EXPECT_EQ(zarn.waitexit(), 0);
}

// A screen reader hears what the real window's grid and clock are, and
// hears the clock change as recording is suspended and woken up again.
TEST_F(ProgramTest, AScreenReaderHearsTheGridAndWhetherRecordingIsSuspended) {
    ScreenReader reader;
    ASSERT_TRUE(reader.ok());
    Program zarn(x, home.dir.path(), 60000, reader.environment());
    ASSERT_TRUE(zarn.waitwindow());
    const auto clock = [&reader] { return reader.find("Clock: ").name; };
    ASSERT_TRUE(waitfor([&] { return clock() == "Clock: recording"; })) << clock().toStdString();
    EXPECT_TRUE(reader.find("Tasks").description.startsWith("The task database, a row a task"));
    for (const char* now : {"Clock: recording suspended", "Clock: recording"}) {
        press(zarn, "ctrl+u");
        EXPECT_TRUE(waitfor([&] { return clock() == now; })) << clock().toStdString();
    }
    zarn.signal(SIGTERM);
    EXPECT_EQ(zarn.waitexit(), 0);
}

TEST_F(ProgramTest, ALogStandingWhereALostLogDirectoryMovesTheLogIsKept) {
    const QString logs = home.dir.path() + "/logs";
    ASSERT_TRUE(QDir().mkpath(logs));
    home.ini("[database]\nmintime=0\ndaystokeep=30\nlogfilepath=" + logs.toUtf8() +
             "/\n[autosave]\nautosavetime=0\n");
    const QByteArray earlier = logheading + entries("From an earlier year", 3);
    put(home.file("zarn.log"), earlier);
    Program zarn(x, home.dir.path());
    ASSERT_TRUE(zarn.waitwindow());
    work("Moved with the log");
    ASSERT_TRUE(waitfor([&] { return autosaved("Moved with the log"); }));
    ASSERT_TRUE(QDir(logs).removeRecursively());
    zarn.signal(SIGTERM);
    ASSERT_EQ(zarn.waitexit(), 0);
    EXPECT_EQ(home.setting("database", "logfilepath"), home.windir() + "/");
    EXPECT_EQ(home.read(home.file("zarn.log.unread-1")), earlier);
    EXPECT_TRUE(home.read(home.file("zarn.log")).contains("\"Moved with the log\""));
}

TEST_F(ProgramTest, WithTheSettingsFileReadOnlyTheAutosaveGoesOnAndTheNextStartRecoversIt) {
    const QString logs = home.dir.path() + "/logs";
    ASSERT_TRUE(QDir().mkpath(logs));
    home.ini("[database]\nmintime=0\ndaystokeep=30\nlogfilepath=" + logs.toUtf8() +
             "/\n[autosave]\nautosavetime=0\n");
    {
        ReadOnly settings(home.windir());
        ASSERT_TRUE(settings.ok());
        Program zarn(x, home.dir.path());
        ASSERT_TRUE(answer(zarn)); // the tempfile key cannot be written
        ASSERT_TRUE(zarn.waitwindow());
        work("Settings read-only");
        ASSERT_TRUE(waitfor([&] { return autosavedbeside("Settings read-only"); }));
        zarn.signal(SIGKILL);
        zarn.waitexit();
    }
    EXPECT_TRUE(home.read(logs + "/zarn.err")
                    .contains("Zarn could not write the settings file " +
                              home.file("zarn.ini").toUtf8() + ": path/file access error."));
    EXPECT_EQ(home.setting("autosave", "tempfile"), "<absent>");
    startandquit();
    EXPECT_TRUE(home.read(logs + "/zarn.log").contains("\"Settings read-only\""));
    EXPECT_TRUE(statefiles().isEmpty());
}

TEST_F(ProgramTest, AQuitThatCanSaveNothingAnywhereSaysSoAndFails) {
    put(home.file("zarn.log"), logheading);
    ASSERT_TRUE(QDir().mkpath(home.state()));
    ReadOnly settings(home.windir()), state(home.state());
    ASSERT_TRUE(settings.ok() && state.ok());
    for (const bool fromthemenu : {false, true}) {
        Program zarn(x, home.dir.path());
        ASSERT_TRUE(answer(zarn)); // no autosave file can be made
        ASSERT_TRUE(zarn.waitwindow());
        work("Lost"); // nor can the journal be written: said on standard error, no box
        QThread::msleep(800);
        if (fromthemenu) {
            x.run("xdotool", {"windowmap", "--sync", QString::number(zarn.window)});
            x.activate(zarn.window);
            x.run("xdotool", {"key", "ctrl+q"});
            EXPECT_TRUE(answer(zarn)) << "on screen, where the user asked for the quit";
        } else {
            zarn.signal(SIGTERM);
        }
        EXPECT_EQ(zarn.waitexit(), 1) << fromthemenu;
        EXPECT_TRUE(QString::fromUtf8(zarn.errors())
                        .contains("Zarn could not save the database: the work since the last "
                                  "save is lost.\nThe log file " +
                                  home.file("zarn.log") +
                                  ": path/file access error.\nNo autosave file could be made in " +
                                  home.state() + ".\n"))
            << zarn.errors().toStdString();
    }
}

TEST_F(ProgramTest, WhatKilledRunsLeftInTheStateDirectoryGoesAtTheNextStart) {
    {
        Program zarn(x, home.dir.path(), 60000);
        ASSERT_TRUE(zarn.waitwindow());
        zarn.signal(SIGKILL); // before its first autosave
        zarn.waitexit();
    }
    ASSERT_EQ(statefiles().size(), 2) << "its empty autosave file and its run file";
    // And a run killed inside a save, whose autosave file was recovered since.
    put(home.state() + "/ZARkilled.run", "ini=/x/zarn.ini\n");
    put(home.state() + "/ZARkilled.Ab12Cd", entries("Half-saved", 2));
    Program zarn(x, home.dir.path(), 60000);
    ASSERT_TRUE(zarn.waitwindow());
    const QString own = QFileInfo(home.setting("autosave", "tempfile")).fileName();
    EXPECT_EQ(statefiles(), (QStringList{own, own + ".run"}));
    zarn.signal(SIGTERM);
    ASSERT_EQ(zarn.waitexit(), 0);
    EXPECT_TRUE(statefiles().isEmpty());
}

TEST_F(ProgramTest, OutOfMemoryForTheAgeKeysEndsAtOnceAndTheNextStartRecovers) {
    home.ini("[database]\nmintime=0\ndaystokeep=30\n[autosave]\nautosavetime=0\n"
             "[config]\nmaxrecords=1\n");
    {
        Program zarn(x, home.dir.path(), 200, {seams, "ZARN_FAIL_AGEKEYS=14"});
        ASSERT_TRUE(zarn.waitwindow());
        work("First task");
        ASSERT_TRUE(waitfor([&] { return autosaved("First task"); }));
        // A second task in a full database needs the age keys.
        x.spawn("xterm", {"-T", "Second task", "-e", "sleep", "300"});
        // "String problem again", then where the dump went: each answered with Enter.
        for (int box = 0; box < 2; ++box) {
            unsigned long id = 0;
            ASSERT_TRUE(waitfor([&] { return (id = messagebox(zarn)) != 0 || !zarn.running(); }));
            if (!id) break;
            x.activate(id);
            x.run("xdotool", {"key", "Return"});
            waitfor([&] { return messagebox(zarn) != id; });
        }
        EXPECT_EQ(zarn.waitexit(), 0);
    }
    EXPECT_FALSE(home.read(home.file("zarn.log")).contains("First task")); // no save
    const QString kept = home.setting("autosave", "tempfile");
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(home.read(kept).contains("First task"));
    EXPECT_FALSE(QDir(home.windir()).entryList({"zarn-print-*.pdf"}).isEmpty()); // the dump
    Program again(x, home.dir.path(), 60000);
    ASSERT_TRUE(again.waitwindow());
    again.signal(SIGTERM);
    ASSERT_EQ(again.waitexit(), 0);
    EXPECT_TRUE(home.read(home.file("zarn.log")).contains("First task"));
}

TEST_F(ProgramTest, TerminatedWhileAQuestionIsOpenStillSaves) {
    Program zarn(x, home.dir.path());
    ASSERT_TRUE(zarn.waitwindow());
    work("Busy work");
    ASSERT_TRUE(waitfor([&] { return autosaved("Busy work"); }));
    press(zarn, "ctrl+p"); // "Print copy of your Zarn database?"
    unsigned long box = 0;
    ASSERT_TRUE(waitfor([&] {
        box = messagebox(zarn);
        return box != 0;
    }));
    zarn.signal(SIGTERM);
    ASSERT_EQ(zarn.waitexit(), 0);
    EXPECT_TRUE(home.read(home.file("zarn.log")).contains("\"Busy work\""));
    EXPECT_EQ(home.setting("autosave", "tempfile"), "");
}

// The ticks that fall due while a question is open credit the time worked
// meanwhile once it is answered, or once a signal answers it and quits.
TEST_F(ProgramTest, TimeWorkedBehindAnOpenQuestionIsCredited) {
    home.ini("[database]\nmintime=0\ndaystokeep=30\n[autosave]\nautosavetime=0\n"
             "[config]\nexpertmode=0\n");
    Program zarn(x, home.dir.path());
    ASSERT_TRUE(zarn.waitwindow());
    const auto ask = [&] {
        x.run("xdotool", {"windowmap", "--sync", QString::number(zarn.window)});
        x.activate(zarn.window);
        x.run("xdotool", {"key", "alt+f", "r"}); // "Reload database from disk?"
        unsigned long box = 0;
        waitfor([&] { return (box = messagebox(zarn)) != 0; });
        return box;
    };
    const auto workfor = [&](const QString& title) {
        QProcess* xterm = x.spawn("xterm", {"-T", title, "-e", "sleep", "300"});
        x.activate(x.waitwindow(title));
        QThread::msleep(1500); // about 7 ticks
        return xterm;
    };
    const unsigned long box = ask();
    ASSERT_NE(box, 0u);
    QProcess* first = workfor("First behind the question");
    QProcess* second = workfor("Second behind the question");
    // Gone before the answer, so no tick after it can credit them.
    x.stop(second);
    x.stop(first);
    EXPECT_FALSE(home.read(home.setting("autosave", "tempfile")).contains("behind the question"));
    x.activate(box);
    x.run("xdotool", {"key", "n"});
    ASSERT_TRUE(waitfor([&] { return messagebox(zarn) == 0; }));

    ASSERT_NE(ask(), 0u);
    workfor("Before the signal");
    zarn.signal(SIGTERM);
    ASSERT_EQ(zarn.waitexit(), 0);
    const QString log = QString::fromUtf8(home.read(home.file("zarn.log")));
    // Each with a minute or more, in the order they were worked in.
    const QRegularExpression credited("\"(First|Second) behind the question\",\"\",[1-9]");
    QRegularExpressionMatchIterator found = credited.globalMatch(log);
    QStringList order;
    while (found.hasNext())
        order << found.next().captured(1);
    EXPECT_EQ(order, (QStringList{"First", "Second"})) << log.toStdString();
    EXPECT_TRUE(QRegularExpression("\"Before the signal\",\"\",[1-9]").match(log).hasMatch())
        << log.toStdString();
}

TEST_F(ProgramTest, TheXServerGoingAwaySavesTheLog) {
    Program zarn(x, home.dir.path());
    ASSERT_TRUE(zarn.waitwindow());
    work("Until the server went");
    ASSERT_TRUE(waitfor([&] { return autosaved("Until the server went"); }));
    x.shutdown(); // the X server, its window manager and the xterm: not the program
    zarn.waitexit();
    EXPECT_FALSE(zarn.running());
    EXPECT_TRUE(home.read(home.file("zarn.log")).contains("\"Until the server went\""));
    EXPECT_EQ(home.setting("autosave", "tempfile"), "");
}

// A write to a connection whose other end is gone fails, and leaves the
// program running to see its connection broken.
TEST_F(ProgramTest, ABrokenPipeDoesNotEndTheProgram) {
    Program zarn(x, home.dir.path());
    ASSERT_TRUE(zarn.waitwindow());
    zarn.signal(SIGPIPE);
    work("After a broken pipe");
    ASSERT_TRUE(waitfor([&] { return autosaved("After a broken pipe"); }));
    zarn.signal(SIGTERM);
    ASSERT_EQ(zarn.waitexit(), 0);
    EXPECT_TRUE(home.read(home.file("zarn.log")).contains("\"After a broken pipe\""));
}

TEST_F(ProgramTest, ALockWhoseProcessIdWasReusedDoesNotBlockTheStart) {
    QProcess other;
    other.start("sleep", {"30"});
    ASSERT_TRUE(other.waitForStarted());
    QFile lock(home.file("zarn.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(other.processId()) + "\nzarn\n" +
               QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    Program zarn(x, home.dir.path());
    EXPECT_TRUE(zarn.waitwindow());
    zarn.signal(SIGTERM);
    EXPECT_EQ(zarn.waitexit(), 0);
    other.kill();
    other.waitForFinished();
}

TEST_F(ProgramTest, ASecondCopyEndedWhileItsMessageShowsWritesNothing) {
    Program first(x, home.dir.path());
    ASSERT_TRUE(first.waitwindow());
    const QStringList before = listing(home.windir());
    const bool rootini = QFile::exists("/zarn.ini");
    Program second(x, home.dir.path());
    ASSERT_TRUE(waitfor([&] { return messagebox(second) != 0; }));
    second.signal(SIGTERM);
    EXPECT_EQ(second.waitexit(), -1); // ended by the signal, as any program
    EXPECT_EQ(listing(home.windir()), before);
    EXPECT_EQ(QFile::exists("/zarn.ini"), rootini);
    EXPECT_TRUE(first.running());
}

TEST_F(ProgramTest, LogLinkPlantedInASharedFolderIsRefusedAndTheWorkIsKept) {
    const QString shared = home.dir.path() + "/shared";
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QByteArray other = "\"start date\",\"start time\",\"path\\program\",\"main task title\","
                             "\"child window\",\"minutes\",\"startcode\"\r\n\"20261222\",\"10:45\","
                             "\"/usr/bin/ed\",\"Another log\",\"\",20,\"202612221045\"\r\n";
    const QString victim = home.dir.path() + "/other.log", victimerr = home.dir.path() + "/notes";
    for (auto [file, data] : {std::pair{victim, other}, {victimerr, QByteArray("notes")}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    ASSERT_TRUE(QFile::link(victim, shared + "/zarn.log"));
    ASSERT_TRUE(QFile::link(victimerr, shared + "/zarn.err"));
    home.ini("[database]\nlogfilepath=" + shared.toUtf8() +
             "\nmintime=0\ndaystokeep=30\n[autosave]\nautosavetime=0\n");

    Program zarn(x, home.dir.path());
    ASSERT_TRUE(zarn.waitwindow());
    work("Refused work");
    ASSERT_TRUE(waitfor([&] { return autosaved("Refused work"); }));
    press(zarn, "ctrl+s");
    // The error log's link, then the log's: each told, each answered with Enter.
    for (int box = 0; box < 2; ++box) {
        unsigned long id = 0;
        ASSERT_TRUE(waitfor([&] { return (id = messagebox(zarn)) != 0; })) << box;
        x.activate(id);
        x.run("xdotool", {"key", "Return"});
        ASSERT_TRUE(waitfor([&] { return messagebox(zarn) != id; }));
    }
    const QByteArray errors = home.read(home.file("zarn.err"));
    EXPECT_TRUE(errors.contains("Zarn could not write the log file " + shared.toUtf8() +
                                "/zarn.log: it is a symbolic link that is in a folder that "
                                "others can write"))
        << errors.toStdString();
    zarn.signal(SIGTERM);
    zarn.waitexit();
    EXPECT_FALSE(zarn.running());
    EXPECT_EQ(home.read(victim), other);
    EXPECT_EQ(home.read(victimerr), "notes");
    EXPECT_TRUE(QFileInfo(shared + "/zarn.log").isSymLink());
    // The history is the program's own folder beside the log.
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"history", "zarn.err", "zarn.log"}));
    // The work stays in the autosave file, which the next start recovers.
    EXPECT_TRUE(autosaved("Refused work"));
}
