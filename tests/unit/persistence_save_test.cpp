// Saving to the log and the autosave file, the backup, the autosave timing,
// start-up after a crash, and quit.
#include "persistence_fixture.h"

#include "core/datefmt.h"
#include "core/sampling.h"
#include "persistence/errorlog.h"

#include <functional>
#include <pwd.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QByteArray entry(const QString& title, int minutes) {
    return "\"20261222\",\"10:45\",\"/usr/bin/prog\",\"" + title.toUtf8() + "\",\"\"," +
           QByteArray::number(minutes) + ",\"202612221045\"\r\n";
}

// The part of an error-log line after its stamp and count.
QString text(const QString& line) {
    return line.section(' ', 2);
}

} // namespace

class Save : public PersistenceTest {
  protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        lastsave = secondsofday(clock.now());
        lastsavemono = clock.monotonic();
    }
};

TEST_F(Save, LogFileIsTheWholeDatabaseInItsFormat) {
    mintime = 5;
    addentry("Offer, final - Writer", 25);
    addentry("Short", 10);
    addentry("Exactly over", 11);
    dbchanged = true;
    clock.advance(90);
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(readall("zarn.log"),
              logheading + entry("Offer, final - Writer", 12) + entry("Exactly over", 5));
    EXPECT_EQ(mode(path("zarn.log")), 0600);
    EXPECT_EQ(files(), (QStringList{"zarn.ini", "zarn.log"})) << "no file left beside it";
    EXPECT_FALSE(dbchanged);
    EXPECT_TRUE(autosaved);
    EXPECT_EQ(lastsave, 38790.0);
    EXPECT_EQ(lastsavemono, 1090.0);
    EXPECT_EQ(setting("autosave", "newlogfile"), "46378");
    EXPECT_EQ(view.calls.filter("caption"),
              (QStringList{"caption Saving Zarn logfile", "caption Zarn"}));
    EXPECT_EQ(view.calls.last(), "updatestatus");
    EXPECT_TRUE(view.boxes.isEmpty());
}

TEST_F(Save, UnchangedDatabaseTouchesNothing) {
    addentry("Doc", 30);
    for (bool toautosave : {false, true})
        EXPECT_EQ(savedatabase(toautosave), 0);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(view.calls.isEmpty());
    EXPECT_FALSE(autosaved);
}

TEST_F(Save, AutosaveHasNoHeadingAndLeavesDbchanged) {
    newautosavefile();
    addentry("Doc", 30);
    dbchanged = true;
    ASSERT_EQ(savedatabase(true), 0);
    QFile f(tempfilename);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), entry("Doc", 15));
    EXPECT_EQ(mode(tempfilename), 0600);
    EXPECT_TRUE(dbchanged);
    EXPECT_TRUE(autosaved);
    EXPECT_FALSE(fileexists(path("zarn.log")));
    EXPECT_TRUE(view.calls.filter("caption").isEmpty());
}

TEST_F(Save, NewAutosaveFileIsAnEmptyPrivateFileNamedInTheSettings) {
    const QString before = tempfilename = path("ZARold123"); // a run that left its file
    writeall("ZARold123", entry("Old", 20));
    newautosavefile();
    EXPECT_TRUE(ownautosavefile(tempfilename));
    EXPECT_EQ(QFileInfo(tempfilename).size(), 0);
    EXPECT_EQ(mode(tempfilename), 0600);
    EXPECT_EQ(mode(statedir()), 0700);
    EXPECT_EQ(setting("autosave", "tempfile"), tempfilename);
    EXPECT_TRUE(fileexists(before)) << "not loaded, so not deleted";
}

TEST_F(Save, AutosaveFileThatCannotBeMadeIsToldOnce) {
    QDir().mkpath(dir.path() + "/state");
    writeall("state/zarn", "a file where the directory should be");
    newautosavefile();
    EXPECT_TRUE(tempfilename.isEmpty());
    addentry("Doc", 30);
    dbchanged = true;
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(savedatabase(true), 0);
    EXPECT_EQ(view.boxes.size(), 1);
    EXPECT_TRUE(view.boxes[0].text.contains("autosave file")) << view.boxes[0].text.toStdString();
    EXPECT_TRUE(dbchanged);
}

TEST_F(Save, BackupKeepsOneGenerationAndLogsItsFailures) {
    makebackup = 1;
    addentry("Doc", 30);
    dbchanged = true;
    writeall("zarn.log", logheading + entry("First", 20));
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(readall("zarn.bak"), logheading + entry("First", 20));
    EXPECT_EQ(readall("zarn.log"), logheading + entry("Doc", 15));
    EXPECT_EQ(view.calls.filter("caption"),
              (QStringList{"caption Saving Zarn logfile", "caption Making backup of logfile",
                           "caption Zarn", "caption Zarn"}));
    // The first backup finds no zarn.bak to delete.
    EXPECT_EQ(errors(),
              QStringList{"2026122210:45 001 ERROR 53: Logfile doesn't exist " + path("zarn.log")});

    tasks[1].taskduration = 40;
    dbchanged = true;
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(readall("zarn.bak"), logheading + entry("Doc", 15));
    EXPECT_EQ(readall("zarn.log"), logheading + entry("Doc", 20));
    EXPECT_EQ(errors().size(), 1);
    EXPECT_EQ(files(), (QStringList{"zarn.bak", "zarn.err", "zarn.ini", "zarn.log"}));
    EXPECT_EQ(mode(path("zarn.bak")), 0600);
}

TEST_F(Save, ALostDirectoryMovesTheLogAndKeepsALogThatStoodThere) {
    struct Case {
        const char* name;
        int16_t backups;
        bool earlier; // the Windows directory holds a log of its own
    } cases[] = {
        {"nothing there", 1, false},
        {"a log there, backups on", 1, true},
        {"a log there, backups off", 0, true},
    };
    for (const Case& c : cases) {
        for (const QString& f : files())
            QFile::remove(path(f));
        view.boxes.clear();
        makebackup = c.backups;
        logfilepath = dir.path() + "/gone/";
        knownlog = logfilepath + "zarn.log"; // loaded before its directory went
        if (c.earlier) writeall("zarn.log", logheading + entry("Earlier", 20));
        lastused = 0;
        addentry("Doc", 30);
        dbchanged = true;
        ASSERT_EQ(savedatabase(false), 0) << c.name;
        EXPECT_EQ(logfilepath, windir + "/") << c.name;
        EXPECT_EQ(setting("database", "logfilepath"), windir + "/") << c.name;
        EXPECT_EQ(readall("zarn.log"), logheading + entry("Doc", 15)) << c.name;
        const QStringList err = errors();
        ASSERT_EQ(err.size(), c.earlier ? 3 : 2) << c.name;
        EXPECT_EQ(text(err[0]), "ERROR 76: That path doesn't exist." + dir.path() + "/gone/");
        EXPECT_EQ(err[1], "Using Windows directory for logfile") << "no stamp";
        // Never read by this run: kept under a name of its own, not made the
        // backup that the next save would delete.
        EXPECT_FALSE(fileexists(path("zarn.bak"))) << c.name;
        EXPECT_EQ(readall("zarn.log.unread-1"),
                  c.earlier ? logheading + entry("Earlier", 20) : QByteArray())
            << c.name;
        // Where the log went is told on screen, after what was kept.
        ASSERT_EQ(view.boxes.size(), c.earlier ? 2 : 1) << c.name;
        if (c.earlier) {
            EXPECT_TRUE(text(err[2]).endsWith("It is kept as " + path("zarn.log.unread-1") + "."));
            EXPECT_TRUE(view.boxes[0].text.contains(path("zarn.log.unread-1")));
        }
        EXPECT_EQ(view.boxes.last().text, "The log's directory " + dir.path() +
                                              "/gone/ is not there: Zarn saved the log as " +
                                              path("zarn.log") + " and keeps it there from now on.")
            << c.name;
    }
}

TEST_F(Save, ErrorLogLines) {
    EXPECT_EQ(genericerror(70), "ERROR  70: occurred.");
    EXPECT_EQ(genericerror(-5), "ERROR -5: occurred.");

    clock.current = QDateTime(QDate(1994, 12, 21), QTime(10, 45, 30));
    shortdatefmt = "dd/MM/yy";
    for (int i = 0; i < 12; ++i)
        addentry("E", 30);
    logerror("ERROR 53: Logfile doesn't exist C:\\ZARN\\ZARN.LOG");
    shortdatefmt = "yyyymmdd";
    timesep = ".";
    logerror("first\r\nsecond");
    EXPECT_EQ(readall("zarn.err"), "21/12/9410:45 012 ERROR 53: Logfile doesn't exist "
                                   "C:\\ZARN\\ZARN.LOG\r\n"
                                   "1994122110.45 012 first\r\nsecond\r\n");
    EXPECT_EQ(mode(path("zarn.err")), 0600);

    // With the log directory gone the line goes to the Windows directory.
    logfilepath = dir.path() + "/gone/";
    windir = dir.path() + "/win";
    QDir().mkdir(windir);
    logerror("lost");
    EXPECT_EQ(errors("win/zarn.err"), QStringList{"1994122110.45 012 lost"});
    // And when that fails too, the program goes on.
    windir = dir.path() + "/gone";
    logerror("nowhere");
}

TEST_F(Save, AutosaveTiming) {
    newautosavefile();
    autosavetime = 10;
    mintime = 0;
    windows.set("Doc", "/usr/bin/doc");
    auto written = [] { return QFileInfo(tempfilename).size() > 0; };
    clock.advance(600);
    takesample();
    EXPECT_FALSE(written()) << "600 s is not more than 10 minutes";
    clock.advance(1);
    takesample();
    EXPECT_TRUE(written());
    EXPECT_TRUE(dbchanged);

    // Across midnight the interval counts on.
    QFile::resize(tempfilename, 0);
    clock.current = QDateTime(clock.current.date(), QTime(23, 55));
    lastsave = secondsofday(clock.current);
    clock.advance(600);
    takesample();
    EXPECT_FALSE(written());
    clock.advance(1);
    takesample();
    EXPECT_TRUE(written());
    EXPECT_EQ(lastsave, 301.0);
}

class ReadOnlyLocation : public Save {
  protected:
    // A small file system of its own, so that it can be made full or
    // read-only also for root; the test is skipped where none can be mounted.
    void mountsmall() {
        logdir = dir.path() + "/small";
        QDir().mkdir(logdir);
        if (::geteuid() != 0 ||
            ::mount("tmpfs", QFile::encodeName(logdir).constData(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "no file system can be mounted here";
        mounted = true;
        logfilepath = logdir + "/";
    }
    void readonly(bool on) {
        ::mount(nullptr, QFile::encodeName(logdir).constData(), nullptr,
                MS_REMOUNT | (on ? MS_RDONLY : 0), "size=64k");
    }
    void TearDown() override {
        if (mounted) ::umount(QFile::encodeName(logdir).constData());
        Save::TearDown();
    }
    QByteArray read(const QString& name) const {
        QFile f(logdir + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString logdir;
    bool mounted = false;
};

TEST_F(ReadOnlyLocation, FailedSaveLosesNothing) {
    mountsmall();
    addentry("Doc", 30);
    dbchanged = true;
    ASSERT_EQ(savedatabase(false), 0);
    const QByteArray saved = read("zarn.log");
    addentry("New", 40);
    dbchanged = true;

    const QDateTime savedat = logsavedat;
    const double savedmono = logsavemono;
    clock.advance(120);
    readonly(true);
    EXPECT_EQ(savedatabase(false), 75);
    EXPECT_EQ(read("zarn.log"), saved);
    EXPECT_TRUE(dbchanged);
    ASSERT_EQ(view.boxes.size(), 1);
    EXPECT_TRUE(view.boxes[0].text.contains(logdir + "/zarn.log"));
    EXPECT_TRUE(view.boxes[0].text.contains("path/file access error"));
    EXPECT_EQ(view.caption, "Zarn");
    // What the status line tells: this failure, and the last save that wrote the log.
    EXPECT_EQ(logfailure.path, logdir + "/zarn.log");
    EXPECT_EQ(logfailure.reason, "path/file access error");
    EXPECT_EQ(logsavedat, savedat);
    EXPECT_EQ(logsavemono, savedmono);
    EXPECT_EQ(view.calls.last(), "updatestatus");

    readonly(false);
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(read("zarn.log"), logheading + entry("Doc", 15) + entry("New", 20));
    EXPECT_TRUE(logfailure.path.isEmpty());
    EXPECT_EQ(logsavedat, clock.now());
}

TEST_F(ReadOnlyLocation, ALogNotFoundAndNotStartedIsNeverReplacedWhenItAppears) {
    mountsmall();
    readonly(true);
    addentry("Recorded", 30);
    loaddatabase(); // no log, and no new one can be made
    ASSERT_EQ(view.boxes.size(), 1);
    EXPECT_EQ(view.boxes[0].buttons, Buttons::RetryCancel);
    readonly(false);
    // The medium was a copy that lacked its log: the user's one is back now.
    {
        QFile f(logdir + "/zarn.log");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(logheading + entry("Elsewhere", 20));
    }
    dbchanged = true;
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(read("zarn.log.unreadable-1"), logheading + entry("Elsewhere", 20));
    EXPECT_EQ(read("zarn.log"), logheading + entry("Recorded", 15));
}

TEST_F(ReadOnlyLocation, FullDiskKeepsTheLogAndTheBackup) {
    mountsmall();
    makebackup = 1;
    addentry("Doc", 30);
    dbchanged = true;
    ASSERT_EQ(savedatabase(false), 0);
    dbchanged = true;
    ASSERT_EQ(savedatabase(false), 0);
    const QByteArray log = read("zarn.log"), bak = read("zarn.bak");
    {
        QFile filler(logdir + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
        }
    }
    for (int i = 0; i < 40; ++i)
        addentry("Long title number " + QString::number(i), 30);
    dbchanged = true;
    EXPECT_EQ(savedatabase(false), 61);
    EXPECT_EQ(logfailure.reason, "disk full");
    EXPECT_EQ(read("zarn.log"), log);
    EXPECT_EQ(read("zarn.bak"), bak) << "no backup is made for a log that is not written";
    EXPECT_EQ(QDir(logdir).entryList(QDir::Files).size(), 4) << "no half-written file left";
    EXPECT_TRUE(dbchanged);

    QFile::remove(logdir + "/filler");
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(read("zarn.bak"), log);
    EXPECT_EQ(read("zarn.log").count("\r\n"), 42);
}

TEST_F(Save, SymbolicLinkToTheLogStays) {
    QDir().mkdir(path("elsewhere"));
    writeall("elsewhere/real.log", logheading + entry("Old", 20));
    ASSERT_TRUE(QFile::link(path("elsewhere/real.log"), path("zarn.log")));
    makebackup = 1;
    addentry("Doc", 30);
    dbchanged = true;
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_TRUE(QFileInfo(path("zarn.log")).isSymLink());
    EXPECT_EQ(readall("elsewhere/real.log"), logheading + entry("Doc", 15));
    EXPECT_EQ(readall("zarn.bak"), logheading + entry("Old", 20));
}

// A zarn.log and a zarn.err that someone else could have put there lead to
// files of the user's: neither is written, and the database stays.
TEST_F(Save, LinkPlantedBesideTheLogIsRefusedAndTheDatabaseStays) {
    ASSERT_EQ(::geteuid(), 0u) << "needs root to give a link to another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    struct Case {
        const char* name;
        mode_t folder;
        bool othersowns;
        QString why;
    } cases[] = {
        {"in a folder others can write", 01777, false, "is in a folder that others can write"},
        {"owned by another user", 0700, true, "belongs to another user"},
    };
    const QString rule = "; Zarn follows only a link of your own in a folder that no one else "
                         "can write";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetstate();
        view.boxes.clear();
        const QString logs = path(QString("logs %1").arg(c.folder));
        const QString win = QString("win %1").arg(c.folder);
        windir = path(win);
        logfilepath = logs + "/";
        makebackup = 1;
        ASSERT_TRUE(QDir().mkpath(windir) && QDir().mkpath(logs));
        writeall("victim.log", logheading + entry("Other log", 20));
        writeall("victim.err", "errors");
        ASSERT_TRUE(QFile::link(path("victim.log"), logs + "/zarn.log"));
        ASSERT_TRUE(QFile::link(path("victim.err"), logs + "/zarn.err"));
        for (const char* name : {"/zarn.log", "/zarn.err"}) {
            if (c.othersowns) {
                ASSERT_EQ(::lchown(QFile::encodeName(logs + name).constData(), nobody->pw_uid,
                                   gid_t(-1)),
                          0);
            }
        }
        ::chmod(QFile::encodeName(logs).constData(), c.folder);
        addentry("Doc", 30);
        dbchanged = true;

        EXPECT_EQ(savedatabase(false), LinkRefused);
        const QString failure = "Zarn could not write the log file " + logs +
                                "/zarn.log: it is a symbolic link that " + c.why + rule + ".";
        EXPECT_EQ(boxtexts(), (QStringList{"Zarn does not write to the error log " + logs +
                                               "/zarn.err: it is a symbolic link that " + c.why +
                                               rule + ".\r\nIts lines go to " + windir +
                                               "/zarn.err instead.",
                                           failure + "\r\nThe database stays in memory, and the "
                                                     "log file keeps its last saved state."}));
        EXPECT_EQ(errors(win + "/zarn.err").value(0).section(' ', 2), failure);
        EXPECT_EQ(readall("victim.log"), logheading + entry("Other log", 20));
        EXPECT_EQ(readall("victim.err"), "errors");
        EXPECT_EQ(QDir(logs).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  (QStringList{"zarn.err", "zarn.log"}))
            << "no backup, no new file";
        EXPECT_TRUE(dbchanged);
        EXPECT_EQ(lastused, 1);

        // Said again for the log at the next save, for the error log once a run.
        EXPECT_EQ(savedatabase(false), LinkRefused);
        EXPECT_EQ(view.boxes.size(), 3);
        EXPECT_EQ(errors(win + "/zarn.err").size(), 2);
        // The autosave file still keeps the database for the next start.
        newautosavefile();
        ASSERT_EQ(savedatabase(true), 0);
        EXPECT_EQ(QFile(tempfilename).size(), entry("Doc", 15).size());
    }
}

// What each failure message says beyond its number: the missing medium, the
// file and the system's reason.
TEST_F(Save, FailureMessagesNameTheFileAndTheReason) {
    const QString stamp = "2026122210:45 ";
    struct Case {
        const char* name;
        QString folder;                   // of the log, "" for a missing medium
        std::function<void(const QString&)> run; // given the log's folder
        QStringList boxes;
        QString errorlog; // the error log beside the log, in full
    } cases[] = {
        {"load, the medium is out", "",
         [](const QString&) { loaddatabase(); },
         {"ERROR 68: Drive /media/zarn-test-medium-out: not available."},
         ""},
        {"load, the log is a folder", path("a"),
         [this](const QString& f) {
             QDir().mkpath(f + "/zarn.log");
             view.answers = {Answer::Cancel};
             loaddatabase();
         },
         {"ERROR  75: occurred.\r\n" + path("a/zarn.log") + ": Is a directory"},
         stamp + "000 ERROR  75: occurred.\r\n" + path("a/zarn.log") + ": Is a directory\r\n"},
        {"backup, start-up loaded no log", path("b"),
         [this](const QString& f) {
             QFile(f + "/zarn.log").open(QIODevice::WriteOnly);
             logfile.clear();
             newlogthistime = 1;
             loadatstartup();
             makebackup = 1;
             addentry("Doc", 30);
             dbchanged = true;
             savedatabase(false);
         },
         {},
         stamp + "001 ERROR 53: Logfile doesn't exist " + path("b/zarn.log") + "\r\n"},
        {"backup, its name is a folder", path("c"),
         [this](const QString& f) {
             QFile(f + "/zarn.log").open(QIODevice::WriteOnly);
             QDir().mkpath(f + "/zarn.bak");
             loaddatabase(); // only a log that was read is backed up
             makebackup = 1;
             addentry("Doc", 30);
             dbchanged = true;
             savedatabase(false);
         },
         {},
         stamp + "001 ERROR  75: occurred.\r\n" + path("c/zarn.bak") + ": Is a directory\r\n" +
             stamp + "001 ERROR  58: occurred.\r\n" + path("c/zarn.bak") + ": File exists\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetstate();
        view.boxes.clear();
        windir = dir.path();
        shortdatefmt = "yyyymmdd";
        timesep = ":";
        logfilepath = (c.folder.isEmpty() ? "/media/zarn-test-medium-out/logs" : c.folder) + "/";
        if (!c.folder.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(c.folder));
        }
        c.run(c.folder);
        EXPECT_EQ(boxtexts(), c.boxes);
        EXPECT_EQ(QString::fromUtf8(readall(c.folder.section('/', -1) + "/zarn.err")), c.errorlog);
    }
    EXPECT_FALSE(fileexists(path("zarn.err"))) << "nothing fell back to the Windows directory";
}

TEST_F(Save, QuitSavesAndRemovesTheAutosaveFile) {
    struct Case {
        const char* name;
        bool changed;
        bool autosavedfirst;
    } cases[] = {
        {"changed", true, false},
        {"right after an autosave", true, true},
        {"unchanged", false, false},
    };
    for (const Case& c : cases) {
        resetstate();
        windir = dir.path();
        logfilepath = dir.path() + "/";
        QFile::remove(path("zarn.log"));
        view.ended = false;
        newautosavefile();
        const QString autosave = tempfilename;
        addentry("Doc", 30);
        dbchanged = c.changed;
        if (c.autosavedfirst) {
            ASSERT_EQ(savedatabase(true), 0);
        }
        quitprogram();
        EXPECT_EQ(fileexists(path("zarn.log")), c.changed) << c.name;
        EXPECT_FALSE(fileexists(autosave)) << c.name;
        EXPECT_TRUE(tempfilename.isEmpty()) << c.name;
        EXPECT_EQ(setting("autosave", "tempfile"), "") << c.name << ": present and empty";
        EXPECT_TRUE(quitting && view.ended) << c.name;
        EXPECT_EQ(view.endstatus, 0) << c.name;
    }
    EXPECT_TRUE(QDir(statedir()).isEmpty());
}

TEST_F(Save, QuitNeverDeletesAFileThatIsNotItsOwn) {
    writeall("notes.txt", "mine");
    tempfilename = path("notes.txt");
    quitprogram();
    EXPECT_EQ(readall("notes.txt"), "mine");
    EXPECT_EQ(setting("autosave", "tempfile"), "");
}

TEST_F(Save, FailedFinalSaveLeavesTheAutosaveForTheNextStart) {
    newautosavefile();
    const QString autosave = tempfilename;
    addentry("Doc", 30);
    dbchanged = true;
    // Neither the log's directory nor the Windows directory it would move to is there.
    logfilepath = dir.path() + "/gone/";
    const QString ini = inipath();
    windir = dir.path() + "/gone too";
    quitprogram();
    windir = QFileInfo(ini).absolutePath();
    EXPECT_TRUE(view.ended);
    EXPECT_EQ(view.endstatus, 0) << "the autosave file holds the database";
    ASSERT_EQ(view.boxes.size(), 1);
    EXPECT_TRUE(view.boxes[0].text.contains("next start recovers"))
        << view.boxes[0].text.toStdString();
    EXPECT_EQ(setting("autosave", "tempfile"), autosave);
    QFile f(autosave);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), entry("Doc", 15)) << "with the newest entries";
}

TEST_F(Save, AQuitThatSavesNothingAnywhereSaysSoAndFails) {
    struct Case {
        const char* name;
        bool autosavefile; // one was made at the start
        QString says;
    } cases[] = {
        {"no autosave file", false, "No autosave file could be made in " + statedir() + "."},
        {"its directory gone", true, "The autosave file " + statedir() + "/ZAR"},
    };
    for (const Case& c : cases) {
        resetstate();
        windir = dir.path();
        view.boxes.clear();
        QDir(dir.path() + "/state").removeRecursively();
        if (c.autosavefile) {
            newautosavefile();
            QDir(statedir()).removeRecursively();
        }
        addentry("Doc", 30);
        dbchanged = true;
        logfilepath = dir.path() + "/gone/";
        windir = dir.path() + "/gone too";
        quitprogram();
        windir = dir.path();
        EXPECT_EQ(view.endstatus, 1) << c.name;
        ASSERT_EQ(view.boxes.size(), 1) << c.name;
        const QString text = view.boxes[0].text;
        EXPECT_TRUE(text.startsWith("Zarn could not save the database: the work since the last "
                                    "save is lost.\r\nThe log file " +
                                    dir.path() + "/gone too/zarn.log: path not found.\r\n"))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_EQ(view.boxes[0].icon, Icon::Critical);
    }
}

TEST_F(Save, AutosaveGoesOnWhenTheSettingsFileCannotBeWritten) {
    QDir().mkdir(path("zarn.ini")); // a directory where the settings file should be
    newautosavefile();
    ASSERT_TRUE(ownautosavefile(tempfilename));
    ASSERT_EQ(view.boxes.size(), 1);
    EXPECT_TRUE(view.boxes[0].text.startsWith("Zarn could not write the settings file " +
                                              inipath() + ": path/file access error.\r\n"))
        << view.boxes[0].text.toStdString();
    EXPECT_TRUE(view.boxes[0].text.contains(tempfilename));
    EXPECT_TRUE(
        errors().value(0).endsWith("the settings file " + inipath() + ": path/file access error."));
    // Its run file tells a later start whose it is.
    EXPECT_TRUE(contents(tempfilename + ".run").startsWith("ini=" + inipath().toUtf8() + "\n"));
    addentry("Doc", 30);
    dbchanged = true;
    ASSERT_EQ(savedatabase(true), 0);
    EXPECT_EQ(contents(tempfilename), entry("Doc", 15));
    EXPECT_EQ(view.boxes.size(), 1);
}

TEST_F(Save, ASaveKeepsAsideALogThatTheDatabaseDidNotComeFrom) {
    const QByteArray ondisk = logheading + entry("On disk", 20);
    auto recovered = [this](const QByteArray& run) {
        return [this, run] {
            const QString file = oldautosave(entry("Recovered", 30));
            if (run.isEmpty())
                QFile::remove(file + ".run");
            else
                statefile("ZARabc123.run", run);
            loadatstartup();
        };
    };
    struct Case {
        const char* name;
        std::function<void()> start; // how the run came by its database
        bool keptaside;
    } cases[] = {
        {"recovered from a run that had read the log", recovered(runtext(path("zarn.log"))), false},
        {"recovered from a run that could not read it", recovered(runtext("")), true},
        {"recovered from a run whose log was elsewhere", recovered(runtext(path("old/zarn.log"))),
         true},
        {"recovered from a file without a run file", recovered({}), true},
        {"the log's directory changed since the load",
         [this] {
             logfilepath = path("old/");
             loaddatabase();
             logfilepath = dir.path() + "/";
             addentry("Recorded", 30);
             dbchanged = true;
         },
         true},
    };
    for (const Case& c : cases) {
        resetstate();
        windir = dir.path();
        logfilepath = dir.path() + "/";
        makebackup = 1;
        view.boxes.clear();
        for (const QString& f : files())
            QFile::remove(path(f));
        QDir(dir.path() + "/state").removeRecursively();
        QDir().mkpath(path("old"));
        writeall("old/zarn.log", logheading);
        writeall("zarn.log", ondisk);
        c.start();
        newautosavefile();
        // A crash now, and the next start still knows whether the log is this database's.
        const QString run = tempfilename + ".run";
        const QByteArray known = "\nlog=" + path("zarn.log").toUtf8() + "\n";
        EXPECT_EQ(contents(run).contains(known), !c.keptaside) << c.name;

        ASSERT_EQ(savedatabase(false), 0) << c.name;
        EXPECT_EQ(readall("zarn.log.unread-1"), c.keptaside ? ondisk : QByteArray()) << c.name;
        EXPECT_EQ(readall("zarn.bak"), c.keptaside ? QByteArray() : ondisk)
            << c.name << ": what was never read is no backup";
        EXPECT_EQ(view.boxes.size(), c.keptaside ? 1 : 0) << c.name;
        if (c.keptaside) {
            EXPECT_EQ(view.boxes.value(0).text,
                      "The database in memory did not come from the log file " + path("zarn.log") +
                          ".\r\nIt is kept as " + path("zarn.log.unread-1") +
                          ", and a new log file begins.");
        }
        EXPECT_TRUE(contents(run).contains(known)) << c.name;

        // From now on the log is this database's: the next save backs it up.
        const QByteArray saved = readall("zarn.log");
        dbchanged = true;
        ASSERT_EQ(savedatabase(false), 0) << c.name;
        EXPECT_EQ(readall("zarn.bak"), saved) << c.name;
        EXPECT_FALSE(fileexists(path("zarn.log.unread-2"))) << c.name;
    }
}

TEST_F(Save, StartupCompletesTheSaveOfARunThatDidNotEnd) {
    makebackup = 1;
    writeall("zarn.log", logheading + entry("Older run", 20));
    const QString old = oldautosave(entry("Killed run", 30));

    newlogthistime = 1;
    loadatstartup();
    EXPECT_EQ(readall("zarn.log"), logheading + entry("Killed run", 30));
    EXPECT_EQ(readall("zarn.bak"), logheading + entry("Older run", 20));
    EXPECT_FALSE(fileexists(old));
    EXPECT_EQ(lastused, 0) << "a new log begins empty";
    EXPECT_FALSE(dbchanged);
    EXPECT_FALSE(recovered);
    EXPECT_TRUE(view.reloadenabled);

    // This run's first save to the log makes the killed run's log the backup.
    newautosavefile();
    addentry("This run", 40);
    dbchanged = true;
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(readall("zarn.bak"), logheading + entry("Killed run", 30));
}

TEST_F(Save, StartupLoadsOnlyWhenNoNewLogIsDue) {
    writeall("zarn.log", logheading + entry("Logged", 20));
    newlogthistime = 1;
    loadatstartup();
    EXPECT_EQ(lastused, 0);
    EXPECT_EQ(readall("zarn.log"), logheading + entry("Logged", 20));

    newlogthistime = 0;
    loadatstartup();
    EXPECT_EQ(lastused, 1);
}
