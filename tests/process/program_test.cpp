// The real program under Xvfb: one instance, the right window credited and
// its own never, every way it ends, and recovery after it was killed.
#include "program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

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
    // The autosave file holds the task with at least a minute, which a load
    // keeps (one tick is written as 0 minutes).
    bool autosaved(const QString& title) {
        const QByteArray text = home.read(home.setting("autosave", "tempfile"));
        return QRegularExpression(QRegularExpression::escape(title) + "\",\"\",[1-9]")
            .match(QString::fromUtf8(text))
            .hasMatch();
    }
    // A message box of the program: its window that is neither minimised nor gone.
    unsigned long messagebox(Program& zarn) {
        const QStringList ids =
            x.run("xdotool", {"search", "--pid", QString::number(zarn.pid()), "--name", "^Zarn$"})
                .split('\n', Qt::SkipEmptyParts);
        for (const QString& id : ids)
            if (id.toULong() != zarn.window &&
                x.run("xprop", {"-id", id, "WM_STATE"}).contains("Normal"))
                return id.toULong();
        return 0;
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
    ::kill(pid_t(zarn.processId()), SIGTERM);
    ASSERT_TRUE(zarn.waitForFinished(20000));
    EXPECT_EQ(zarn.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zarn.exitCode(), 0);
}

TEST_F(ProgramTest, SecondInstanceEndsAndTouchesNothing) {
    Program first(x, home.dir.path());
    ASSERT_TRUE(first.waitwindow());
    const QStringList before = listing(home.windir());
    Program second(x, home.dir.path());
    unsigned long box = 0;
    ASSERT_TRUE(waitfor([&] {
        box =
            x.run("xdotool", {"search", "--pid", QString::number(second.pid()), "--name", "^Zarn$"})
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
    {
        Program zarn(x, home.dir.path());
        ASSERT_TRUE(zarn.waitwindow());
        work("Before the crash");
        ASSERT_TRUE(waitfor([&] { return autosaved("Before the crash"); }));
        zarn.signal(SIGKILL);
        zarn.waitexit();
    }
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
    {
        Program zarn(x, home.dir.path());
        ASSERT_TRUE(zarn.waitwindow());
        work("Lost unless recovered");
        ASSERT_TRUE(waitfor([&] { return autosaved("Lost unless recovered"); }));
        zarn.signal(SIGKILL);
        zarn.waitexit();
    }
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

TEST_F(ProgramTest, OutOfMemoryForTheAgeKeysEndsAtOnceAndTheNextStartRecovers) {
    home.ini("[database]\nmintime=0\ndaystokeep=30\n[autosave]\nautosavetime=0\n"
             "[config]\nmaxrecords=1\n");
    {
        Program zarn(x, home.dir.path(), 200, {"ZARN_FAIL_AGEKEYS=14"});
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
    x.run("xdotool", {"windowmap", "--sync", QString::number(zarn.window)});
    x.activate(zarn.window);
    x.run("xdotool", {"key", "ctrl+p"}); // "Print copy of your Zarn database?"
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
