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
#include <sys/stat.h>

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
    // Keys pressed in the program's main window, restored and active.
    void press(Program& zarn, const QString& keys) {
        x.run("xdotool", {"windowmap", "--sync", QString::number(zarn.window)});
        x.activate(zarn.window);
        x.run("xdotool", {"key", keys});
    }
    // A message box of the program: its window that is neither minimised nor gone.
    unsigned long messagebox(Program& zarn) {
        const QStringList ids = x.run("xdotool", {"search", "--pid", QString::number(zarn.pid())})
                                    .split('\n', Qt::SkipEmptyParts);
        for (const QString& id : ids)
            if (id.toULong() != zarn.window &&
                x.run("xprop", {"-id", id, "WM_STATE"}).contains("Normal"))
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
    XServer x;
    ProgramHome home;
};

} // namespace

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
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"zarn.err", "zarn.log"}));
    // The work stays in the autosave file, which the next start recovers.
    EXPECT_TRUE(autosaved("Refused work"));
}
