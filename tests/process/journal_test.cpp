// The journal as the real program writes it into a shared history folder:
// links planted by another machine, a medium mounted late, two machines of
// one name, a folder read-only for a while or hung, and kills at any moment.
// The mounts need root: without it those tests say so and skip.
#include "program.h"

#include "support/fixture.h"
#include "support/journalfiles.h"
#include "support/processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

namespace {

// This machine's id, planted in its state directory before the start, so a
// test can give the machine's folder to it beforehand.
const QByteArray machineid = "5eed5eed5eed5eed";

struct JournalProgram : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(x.ok()); }
    XServer x;
    ProgramHome home;
    QTemporaryDir shareddir;
    QString shared() const { return shareddir.path() + "/zarn"; }
    QString local(const ProgramHome& h) const { return h.state() + "/journal"; }

    void configure(const ProgramHome& h, bool ownid = true) const {
        h.ini("[database]\nmintime=0\n[history]\nfolder=" + shared().toUtf8() + "\nhost=desk\n");
        if (!ownid) return;
        QDir().mkpath(local(h));
        write(local(h) + "/.owner", machineid + "\n");
    }
    static void write(const QString& path, const QByteArray& data) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    // An xterm of that title, active.
    QProcess* work(XServer& on, const QString& title) {
        QProcess* xterm = on.spawn("xterm", {"-T", title, "-e", "sleep", "300"});
        on.activate(on.waitwindow(title));
        return xterm;
    }
    // Waits until the local journal holds seconds of the title.
    bool worked(const ProgramHome& h, const QString& title, int seconds, int timeoutms = 15000) {
        return waitfor([&] { return journalseconds(journaldays(local(h)), title) >= seconds; },
                       timeoutms);
    }
    static void quit(Program& p) {
        p.signal(SIGTERM);
        EXPECT_EQ(p.waitexit(), 0);
    }
    // A run of the program in home, working in an xterm of that title until
    // the journal holds seconds of it, then quit; what it said on standard error.
    QByteArray runfor(const QString& title, int seconds) {
        Program zarn(x, home.dir.path());
        EXPECT_TRUE(zarn.waitwindow());
        QProcess* xterm = work(x, title);
        EXPECT_TRUE(worked(home, title, seconds));
        quit(zarn);
        x.stop(xterm);
        return zarn.errors();
    }
};

// A mount a test made, unmounted with it.
struct Mount {
    QString point;
    bool ok = false;
    Mount(const QString& where, const QStringList& args) : point(where) {
        ok = QProcess::execute("mount", args + QStringList{where}) == 0;
    }
    ~Mount() {
        if (ok) QProcess::execute("umount", {point});
    }
};

#define NEEDS_ROOT()                                                                              \
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root; run the tests as root for this one"

// Today's and tomorrow's day file names: a test may run over midnight.
QStringList days() {
    const QDate today = QDate::currentDate();
    return {today.toString(Qt::ISODate) + ".csv", today.addDays(1).toString(Qt::ISODate) + ".csv"};
}

} // namespace

// A link planted in the machine's own folder, at a day file or a month file,
// is never written through: its target stays byte for byte, the link is told;
// the machine's folder itself a link is passed over for one of its own.
TEST_F(JournalProgram, ALinkPlantedInTheFolderIsNeverWrittenThrough) {
    configure(home);
    const QByteArray bashrc = "alias ls='ls --color'\n";
    write(shareddir.path() + "/.bashrc", bashrc);
    write(shared() + "/desk/.owner", machineid + "\n");
    QStringList planted = days();
    planted << QDate::currentDate().toString("yyyy-MM") + ".csv";
    for (const QString& name : planted)
        ASSERT_EQ(symlink("../../.bashrc", QFile::encodeName(shared() + "/desk/" + name)), 0);
    const QByteArray said = runfor("$(id -u)", 90);
    EXPECT_TRUE(said.contains("symbolic link, " + QFile::encodeName(shared()) + "/desk/" +
                              days()[0].toUtf8()))
        << said.toStdString();
    EXPECT_EQ(read(shareddir.path() + "/.bashrc"), bashrc);

    // The machine's folder itself a link to another folder.
    QDir(shared() + "/desk").removeRecursively();
    write(shareddir.path() + "/elsewhere/notes.txt", "mine\n");
    write(shareddir.path() + "/elsewhere/.owner", machineid + "\n");
    ASSERT_EQ(symlink("../elsewhere", QFile::encodeName(shared() + "/desk")), 0);
    const QByteArray again = runfor("Second", 60);
    EXPECT_TRUE(again.contains("symbolic link, " + QFile::encodeName(shared()) + "/desk,"))
        << again.toStdString();
    EXPECT_EQ(QDir(shareddir.path() + "/elsewhere").entryList(QDir::Files | QDir::Hidden),
              (QStringList{".owner", "notes.txt"}));
    EXPECT_EQ(read(shareddir.path() + "/elsewhere/notes.txt"), "mine\n");
    const QString own = shared() + "/desk-" + QString::fromLatin1(machineid.first(4));
    EXPECT_EQ(journaldays(own), journaldays(local(home)));
    EXPECT_GE(journalseconds(journaldays(own), "Second"), 60);
}

// The history folder an empty mount point at the start; a medium mounted
// there during the run keeps its lines and receives the whole run.
TEST_F(JournalProgram, AMediumMountedLateReceivesTheWholeRun) {
    NEEDS_ROOT();
    configure(home);
    ASSERT_TRUE(QDir().mkpath(shared()));
    Program zarn(x, home.dir.path());
    ASSERT_TRUE(zarn.waitwindow());
    QProcess* xterm = work(x, "Before the mount");
    ASSERT_TRUE(worked(home, "Before the mount", 60));
    {
        Mount medium(shared(), {"-t", "tmpfs", "-o", "mode=0700", "tmpfs"});
        if (!medium.ok) {
            quit(zarn);
            GTEST_SKIP() << "no tmpfs could be mounted here";
        }
        const QByteArray month = "date,program,main title,child title,seconds,first seen,last "
                                 "seen\r\n2026-12-01,\"/usr/bin/mail\",\"Inbox\",\"\",600,"
                                 "09:00:00,09:10:00\r\n";
        write(shared() + "/desk/2026-12.csv", month);
        write(shared() + "/laptop/" + days()[0], journalheading);
        x.stop(xterm);
        xterm = work(x, "After the mount");
        ASSERT_TRUE(worked(home, "After the mount", 60));
        quit(zarn);
        EXPECT_EQ(read(shared() + "/desk/2026-12.csv"), month);
        EXPECT_EQ(read(shared() + "/laptop/" + days()[0]), journalheading);
        const QByteArray delivered = journaldays(shared() + "/desk");
        EXPECT_EQ(delivered, journaldays(local(home)));
        EXPECT_GE(journalseconds(delivered, "Before the mount"), 60);
        EXPECT_GE(journalseconds(delivered, "After the mount"), 60);
    }
    x.stop(xterm);
}

// Two machines of one name (cloned systems) on one shared folder: each
// keeps its own folder, the second under the name and a part of its id.
TEST_F(JournalProgram, TwoMachinesOfOneNameKeepBothTheirTimes) {
    XServer other;
    ASSERT_TRUE(other.ok());
    ProgramHome second;
    configure(home, false);
    configure(second, false);
    ASSERT_TRUE(QDir().mkpath(shared()));
    Program one(x, home.dir.path());
    Program two(other, second.dir.path());
    ASSERT_TRUE(one.waitwindow());
    ASSERT_TRUE(two.waitwindow());
    QProcess* a = work(x, "On the first");
    QProcess* b = work(other, "On the second");
    ASSERT_TRUE(worked(home, "On the first", 600, 30000));
    ASSERT_TRUE(worked(second, "On the second", 600, 30000));
    quit(one);
    quit(two);
    x.stop(a);
    other.stop(b);
    const QStringList folders = QDir(shared()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 2) << folders.join(' ').toStdString();
    EXPECT_EQ(folders[0], "desk");
    EXPECT_TRUE(folders[1].startsWith("desk-")) << folders[1].toStdString();
    // Each folder is one machine's, byte for byte its local journal.
    const QByteArray first = journaldays(shared() + "/desk"), last = journaldays(shared() + "/" + folders[1]);
    const bool oneowns = first == journaldays(local(home));
    EXPECT_EQ(oneowns ? first : last, journaldays(local(home)));
    EXPECT_EQ(oneowns ? last : first, journaldays(local(second)));
    EXPECT_GE(journalseconds(first + last, "On the first"), 600);
    EXPECT_GE(journalseconds(first + last, "On the second"), 600);
    EXPECT_TRUE((oneowns ? two : one).errors().contains("belongs to another machine"));
}

// A folder read-only for a while: every tick is credited and no box opens;
// once it can be written again, the quit delivers all of it.
TEST_F(JournalProgram, AFolderReadOnlyForAWhileReceivesItAllLater) {
    NEEDS_ROOT();
    configure(home);
    ASSERT_TRUE(QDir().mkpath(shared()));
    auto readonly = std::make_unique<Mount>(shared(), QStringList{"--bind", "-o", "ro", shared()});
    if (!readonly->ok) GTEST_SKIP() << "no read-only bind mount could be made here";
    Program zarn(x, home.dir.path());
    ASSERT_TRUE(zarn.waitwindow());
    QProcess* xterm = work(x, "Read-only meanwhile");
    ASSERT_TRUE(worked(home, "Read-only meanwhile", 300));
    EXPECT_TRUE(zarn.errors().contains("Read-only file system")) << zarn.errors().toStdString();
    EXPECT_EQ(zarn.errors().count("could not write the history"), 1);
    readonly.reset();
    const int64_t before = journalseconds(journaldays(local(home)), "Read-only meanwhile");
    ASSERT_TRUE(worked(home, "Read-only meanwhile", int(before) + 300)) << "the ticks go on";
    quit(zarn);
    x.stop(xterm);
    EXPECT_EQ(journaldays(shared() + "/desk"), journaldays(local(home)));
}

// A hung folder (a FUSE mount whose daemon is stopped): the ticks go on, and
// the quit waits for it a bounded time; the next run delivers what waited.
TEST_F(JournalProgram, AHungFolderHoldsNoTickAndNoQuit) {
    NEEDS_ROOT();
    if (QStandardPaths::findExecutable("bindfs").isEmpty()) GTEST_SKIP() << "bindfs is not installed";
    configure(home);
    const QString below = shareddir.path() + "/below";
    ASSERT_TRUE(QDir().mkpath(below) && QDir().mkpath(shared()));
    QProcess bindfs;
    endswithtest(bindfs);
    bindfs.start("bindfs", {"-f", below, shared()});
    ASSERT_TRUE(bindfs.waitForStarted());
    const bool mounted = waitfor([&] {
        return QProcess::execute("mountpoint", {"-q", shared()}) == 0;
    });
    if (!mounted) {
        endprocess(bindfs);
        GTEST_SKIP() << "bindfs could not mount here";
    }
    const auto unmount = qScopeGuard([&] {
        signalprocess(bindfs, SIGCONT);
        QProcess::execute("umount", {shared()});
        endprocess(bindfs);
    });
    {
        // The leak checker of the sanitizer build stops every thread at the
        // exit, and one waiting on the stopped daemon never stops: it is off
        // for this run alone.
        Program zarn(x, home.dir.path(), 200,
                     {"ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
        ASSERT_TRUE(zarn.waitwindow());
        QProcess* xterm = work(x, "While it hangs");
        ASSERT_TRUE(worked(home, "While it hangs", 30));
        ASSERT_TRUE(signalprocess(bindfs, SIGSTOP));
        const int64_t before = journalseconds(journaldays(local(home)), "While it hangs");
        ASSERT_TRUE(worked(home, "While it hangs", int(before) + 600)) << "the ticks go on";
        // A report meanwhile answers with this machine's own journal, and says why.
        QProcessEnvironment env = homeenvironment(QProcessEnvironment::systemEnvironment(), home.dir.path());
        env.insert("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
        env.remove("DISPLAY");
        QProcess report;
        report.setProcessEnvironment(env);
        report.start(ZARN_BINARY, {"--report", "--by", "task", "--format", "csv"});
        ASSERT_TRUE(report.waitForFinished(15000));
        EXPECT_EQ(report.exitCode(), 1);
        EXPECT_TRUE(report.readAllStandardOutput().contains("While it hangs"));
        EXPECT_TRUE(report.readAllStandardError().contains("does not answer"));
        // The quit does its work within its bound: the log saved, the batch
        // given up. The process itself may linger while the kernel closes a
        // file of the mount (a FUSE flush waits for the daemon), so it is let
        // go on before its end is awaited.
        zarn.signal(SIGTERM);
        EXPECT_TRUE(waitfor([&] { return zarn.errors().contains("did not answer"); }, 4000))
            << zarn.errors().toStdString();
        ASSERT_TRUE(signalprocess(bindfs, SIGCONT));
        EXPECT_EQ(zarn.waitexit(5000), 0);
        x.stop(xterm);
    }
    runfor("Next run", 30);
    EXPECT_EQ(journalticks(journaldays(below + "/desk")), journalticks(journaldays(local(home))));
}

// Killed at random moments and started again, over and over: every id once,
// one after the other, and nothing counted twice in the folder.
TEST_F(JournalProgram, KillsAtRandomMomentsCountNothingTwice) {
    configure(home);
    home.ini("[database]\nmintime=0\n[autosave]\nautosavetime=0\n[history]\nfolder=" +
             shared().toUtf8() + "\nhost=desk\n");
    ASSERT_TRUE(QDir().mkpath(shared()));
    QProcess* xterm = work(x, "Killed again and again");
    for (int round = 0; round < 6; ++round) {
        Program zarn(x, home.dir.path(), 50);
        ASSERT_TRUE(zarn.waitwindow());
        x.activate(x.waitwindow("Killed again and again"));
        QThread::msleep(200 + QRandomGenerator::global()->bounded(1500));
        zarn.signal(round == 5 ? SIGTERM : SIGKILL);
        zarn.waitexit();
    }
    x.stop(xterm);
    const QByteArray journal = journaldays(local(home));
    const QStringList lines = journalticks(journal);
    ASSERT_GT(lines.size(), 10);
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith(" #" + QString::number(i + 1))) << lines[i].toStdString();
    EXPECT_EQ(journal.count('\n'), lines.size() + journal.count(journalheading))
        << "no line torn or damaged";
    // A batch killed half-way leaves a torn line at most, ended by the next.
    EXPECT_EQ(journalticks(journaldays(shared() + "/desk")).join('\n').toStdString(),
              lines.join('\n').toStdString());
}
