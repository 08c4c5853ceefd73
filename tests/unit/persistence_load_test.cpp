// Loading the log and the autosave file back, with every failure by its number.
#include "persistence_fixture.h"

#include <QProcess>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A socket file: opening it fails as a device that is not there does.
bool makesocket(const QString& p) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(p);
    if (size_t(name.size()) >= sizeof addr.sun_path) return false;
    memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

QByteArray line(const QString& title, int minutes, const QString& child = {}) {
    return "\"20261222\",\"10:45\",\"/usr/bin/prog\",\"" + title.toUtf8() + "\",\"" +
           child.toUtf8() + "\"," + QByteArray::number(minutes) + ",\"202612221045\"\r\n";
}

QByteArray lines(int count) {
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += line("Task " + QString::number(i), 10 + i);
    return out;
}

QStringList titles() {
    QStringList t;
    for (int i = 1; i <= lastused; ++i)
        t << tasks[i].tasktitle;
    return t;
}

} // namespace

class Load : public PersistenceTest {};

TEST_F(Load, SaveAndLoadGiveBackTheDatabase) {
    mintime = 5;
    addentry("Offer, final, v2 - Writer", 25, "/usr/bin/soffice", "Save As");
    addentry("Terminal", 11);
    addentry("Short", 10); // mintime minutes or less: left out
    addentry(QString::fromUtf8("Größe — 報告"), 301, "/opt/x y/prog", "");
    dbchanged = true;
    ASSERT_EQ(savedatabase(false), 0);
    const taskarray before = tasks;

    resetstate();
    windir = dir.path();
    logfilepath = dir.path() + "/";
    sortorder = "O";
    loaddatabase();
    ASSERT_EQ(lastused, 3);
    EXPECT_EQ(tasks[1].tasktitle, before[1].tasktitle);
    EXPECT_EQ(tasks[1].taskchild, "Save As");
    EXPECT_EQ(tasks[1].taskduration, 24); // 12 minutes
    EXPECT_EQ(tasks[2].taskduration, 10);
    EXPECT_EQ(tasks[3].tasktitle, before[4].tasktitle);
    EXPECT_EQ(tasks[3].taskexe, "/opt/x y/prog");
    EXPECT_EQ(tasks[3].taskstardate, "20261222");
    EXPECT_EQ(tasks[3].taskstartime, "10:45");
    EXPECT_EQ(tasks[3].startcode, "202612221045");
    EXPECT_TRUE(view.calls.contains("refreshgrid"));
    EXPECT_FALSE(dbchanged);
    EXPECT_EQ(logfile, path("zarn.log"));
    EXPECT_TRUE(view.boxes.isEmpty());
}

TEST_F(Load, ReadsAtMostMaxrecords) {
    writeall("zarn.log", logheading + lines(15));
    maxrecords = 10;
    loaddatabase();
    ASSERT_EQ(lastused, 10);
    EXPECT_EQ(tasks[10].tasktitle, "Task 10");
    EXPECT_EQ(tasks[10].taskduration, 40);
}

TEST_F(Load, SixFieldLineShiftsEveryLaterRecord) {
    QByteArray shortline = line("Short", 3);
    shortline.replace(",\"202612221045\"", "");
    writeall("zarn.log", logheading + line("A", 1) + shortline + line("B", 2) + line("C", 4));
    sortorder = "x"; // no order: the file's
    loaddatabase();
    ASSERT_EQ(lastused, 3);
    EXPECT_EQ(tasks[2].startcode, "20261222");
    EXPECT_EQ(tasks[3].taskstardate, "10:45");
    EXPECT_EQ(tasks[3].taskexe, "B"); // column 4 of the shifted record
    // The last record runs out of fields: a damaged log.
    EXPECT_TRUE(fileexists(path("zarn.log.damaged-1")));
}

TEST_F(Load, EmptyOrHeadingOnlyLogLeavesTheDatabase) {
    for (const QByteArray& content : {QByteArray(), logheading, QByteArray("\r\n  \r\n")}) {
        resetstate();
        logfilepath = dir.path() + "/";
        addentry("Kept", 8);
        writeall("zarn.log", content);
        view.calls.clear();
        loaddatabase();
        EXPECT_EQ(lastused, 1);
        EXPECT_EQ(tasks[1].tasktitle, "Kept");
        EXPECT_TRUE(view.calls.contains("refreshgrid"));
        EXPECT_EQ(readall("zarn.log"), content) << "never rewritten";
    }
    EXPECT_TRUE(view.boxes.isEmpty());
}

TEST_F(Load, ReloadOfFewerEntriesSetsLastused) {
    for (int i = 0; i < 20; ++i)
        addentry("Old" + QString::number(i), 4);
    writeall("zarn.log", logheading + lines(12));
    loaddatabase();
    EXPECT_EQ(lastused, 12);
}

TEST_F(Load, MissingLogStartsANewOne) {
    makebackup = 1;
    loaddatabase();
    EXPECT_EQ(readall("zarn.log"), logheading);
    EXPECT_EQ(mode(path("zarn.log")), 0600);
    EXPECT_EQ(setting("autosave", "newlogfile"), "46378"); // 22 December 2026
    EXPECT_TRUE(backupsoff);
    EXPECT_EQ(makebackup, 1) << "the user's setting is not changed";
    EXPECT_TRUE(view.boxes.isEmpty());
    EXPECT_FALSE(fileexists(path("zarn.err")));
    EXPECT_FALSE(fileexists(path("zarn.bak")));
}

TEST_F(Load, LogCutInsideARecordIsKeptAsideAndItsEntriesSaved) {
    const QByteArray damaged = logheading + lines(3) + "\"20261222\",\"10:4";
    writeall("zarn.log", damaged);
    loaddatabase();
    EXPECT_EQ(titles(), (QStringList{"Task 1", "Task 2", "Task 3"}));
    EXPECT_EQ(readall("zarn.log"), logheading);
    EXPECT_EQ(readall("zarn.log.damaged-1"), damaged);
    ASSERT_EQ(view.boxes.size(), 1);
    EXPECT_TRUE(view.boxes[0].text.contains("zarn.log.damaged-1"));
    EXPECT_TRUE(dbchanged) << "the log no longer holds them";
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(readall("zarn.log"), logheading + lines(3));

    // A second damaged log gets a name of its own.
    writeall("zarn.log", damaged);
    loaddatabase();
    EXPECT_EQ(readall("zarn.log.damaged-1"), damaged);
    EXPECT_EQ(readall("zarn.log.damaged-2"), damaged);
}

TEST_F(Load, MissingDirectoryMovesTheLogToTheWindowsDirectory) {
    logfilepath = dir.path() + "/gone/";
    addentry("Kept", 8);
    loaddatabase();
    ASSERT_EQ(view.boxes.size(), 1);
    EXPECT_EQ(view.boxes[0].text, "ERROR 76: That path doesn't exist." + dir.path() + "/gone/");
    EXPECT_EQ(view.boxes[0].title, "Zarn");
    EXPECT_EQ(view.boxes[0].buttons, Buttons::Ok);
    EXPECT_EQ(logfilepath, windir + "/");
    EXPECT_EQ(setting("database", "logfilepath"), windir + "/");
    EXPECT_EQ(readall("zarn.log"), logheading);
    EXPECT_EQ(lastused, 1);
    EXPECT_EQ(logfile, path("zarn.log"));
}

TEST_F(Load, MissingDirectoryLoadsTheLogAlreadyInTheWindowsDirectory) {
    writeall("zarn.log", logheading + lines(2));
    logfilepath = dir.path() + "/gone/";
    loaddatabase();
    EXPECT_EQ(titles(), (QStringList{"Task 1", "Task 2"}));
    EXPECT_EQ(readall("zarn.log"), logheading + lines(2));
}

TEST_F(Load, DriveNotAvailableKeepsTheLogUntouched) {
    ASSERT_TRUE(makesocket(path("zarn.log")));
    addentry("Kept", 30);
    loaddatabase();
    ASSERT_EQ(view.boxes.size(), 1);
    // No medium is missing here: the one named is the mount that holds the file.
    QProcess findmnt;
    findmnt.start("findmnt", {"-n", "-o", "TARGET", "--target", dir.path()});
    ASSERT_TRUE(findmnt.waitForFinished());
    EXPECT_EQ(view.boxes[0].text, "ERROR 68: Drive " +
                                      QString::fromLocal8Bit(findmnt.readAll()).trimmed() +
                                      ": not available.");
    EXPECT_EQ(lastused, 1);
    EXPECT_TRUE(logunreadable);
    EXPECT_FALSE(backupsoff);

    // The next save keeps the unreadable file under a name of its own.
    makebackup = 1;
    dbchanged = true;
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(readall("zarn.log"), logheading + line("Kept", 15));
    EXPECT_TRUE(QFileInfo(path("zarn.log.unreadable-1")).exists());
    EXPECT_FALSE(QFileInfo(path("zarn.log.unreadable-1")).isFile()) << "the socket itself";
    EXPECT_FALSE(fileexists(path("zarn.bak"))) << "an unreadable log is no backup";
    EXPECT_EQ(view.boxes.size(), 2);
    EXPECT_FALSE(logunreadable);
}

TEST_F(Load, OtherFailureIsRetriedOrGivenUp) {
    QDir().mkdir(path("zarn.log")); // a directory where the log should be
    addentry("Kept", 8);
    view.answers = {Answer::Retry, Answer::Cancel};
    loaddatabase();
    ASSERT_EQ(view.boxes.size(), 2);
    EXPECT_EQ(view.boxes[0].text, "ERROR  75: occurred.\r\n" + path("zarn.log") + ": Is a directory");
    EXPECT_EQ(view.boxes[0].buttons, Buttons::RetryCancel);
    const QStringList err = errors();
    ASSERT_EQ(err.size(), 4);
    EXPECT_TRUE(err[0].endsWith(" 001 ERROR  75: occurred.")) << err[0].toStdString();
    EXPECT_EQ(err[1], path("zarn.log") + ": Is a directory");
    EXPECT_EQ(lastused, 1);
    EXPECT_TRUE(logunreadable);

    // What cannot be kept aside is not replaced: the save fails and says so.
    dbchanged = true;
    EXPECT_NE(savedatabase(false), 0);
    EXPECT_TRUE(QFileInfo(path("zarn.log")).isDir());
    EXPECT_TRUE(dbchanged);
    EXPECT_EQ(view.boxes.size(), 3);
}

// A log the user may not read, as an ordinary user (root reads every file).
TEST_F(Load, UnreadableLogIsNamedWithTheSystemsReason) {
    QTemporaryDir shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0755), 0);
    QFile log(shared.path() + "/zarn.log");
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(logheading + line("Not yours", 20));
    log.close();
    ASSERT_TRUE(log.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(runasnobody("LoadAsNobody.*", shared.path()), 0);
}

class LoadAsNobody : public PersistenceTest {};

TEST_F(LoadAsNobody, UnreadableLogIsNamedWithTheSystemsReason) {
    const QString shared = qEnvironmentVariable(asnobody);
    if (shared.isEmpty()) GTEST_SKIP() << "runs as the child of Load.UnreadableLogIsNamedWith...";
    ASSERT_NE(::geteuid(), 0u);
    logfilepath = shared + "/";
    view.answers = {Answer::Cancel};
    loaddatabase();
    const QString text = "ERROR  70: occurred.\r\n" + shared + "/zarn.log: Permission denied";
    EXPECT_EQ(boxtexts(), QStringList{text});
    // The error log cannot be beside it either: it is in the Windows directory.
    EXPECT_EQ(errors().join("\r\n").section(' ', 2), text);
}

TEST_F(Load, RecoversFromTheAutosaveFile) {
    writeall("zarn.log", logheading + lines(5));
    const QByteArray entries = line("A", 11) + line("B", 12) + line("C", 13);
    const QString old = oldautosave(entries);
    sortorder = "x";
    loaddatabase();
    EXPECT_EQ(titles(), (QStringList{"A", "B", "C"})) << "no heading is skipped";
    EXPECT_FALSE(view.reloadenabled);
    EXPECT_TRUE(recovered);
    EXPECT_TRUE(dbchanged) << "the log lacks them";
    EXPECT_FALSE(loadfromautosave);
    EXPECT_EQ(logfile, path("zarn.log"));
    EXPECT_TRUE(view.boxes.isEmpty());

    // This run's autosave file takes the entries over before the old one goes.
    newautosavefile();
    EXPECT_FALSE(fileexists(old));
    EXPECT_NE(tempfilename, old);
    EXPECT_TRUE(ownautosavefile(tempfilename));
    EXPECT_EQ(setting("autosave", "tempfile"), tempfilename);
    EXPECT_EQ(mode(tempfilename), 0600);
    QFile f(tempfilename);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), entries);

    // An autosave does not enable the reload; a save to the log does.
    ASSERT_EQ(savedatabase(true), 0);
    EXPECT_FALSE(view.reloadenabled);
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_TRUE(view.reloadenabled);
    EXPECT_FALSE(recovered);
}

TEST_F(Load, UnusableAutosaveFileFallsBackToTheLog) {
    const QByteArray log = logheading + lines(2);
    auto named = [](const QString& p) {
        tempfilename = p;
        loadfromautosave = true;
        return p;
    };
    struct Case {
        const char* name;
        std::function<QString()> make; // the file that the tempfile key names
        bool exists;                   // after the start
        int boxes;
    } cases[] = {
        {"missing", [&] { return named(statedir() + "/ZARgone12"); }, false, 0},
        // Empty, its finished run's file is cleared away by the start.
        {"empty", [&] { return oldautosave(""); }, false, 0},
        {"cut inside a record", [&] { return oldautosave(line("A", 1) + "\"x\""); }, true, 0},
        {"not a ZAR name", [&] { return oldautosave(line("A", 1), "notes.txt"); }, true, 0},
        {"outside the state directory",
         [&] {
             writeall("ZARabc123", line("A", 1));
             return named(path("ZARabc123"));
         },
         true, 0},
        {"a device", [&] { return named("/dev/zero"); }, true, 0},
        {"a directory",
         [&] {
             QDir().mkpath(statedir() + "/ZARdir456");
             return named(statedir() + "/ZARdir456");
         },
         true, 1},
    };
    for (const Case& c : cases) {
        resetstate();
        logfilepath = dir.path() + "/";
        windir = dir.path();
        view.boxes.clear();
        writeall("zarn.log", log);
        const QString file = c.make();
        loaddatabase();
        EXPECT_EQ(titles(), (QStringList{"Task 1", "Task 2"})) << c.name;
        EXPECT_EQ(view.boxes.size(), c.boxes) << c.name;
        EXPECT_TRUE(view.reloadenabled) << c.name;
        EXPECT_FALSE(recovered) << c.name;
        EXPECT_FALSE(loadfromautosave) << c.name;
        EXPECT_EQ(readall("zarn.log"), log) << c.name;
        newautosavefile();
        EXPECT_EQ(fileexists(file), c.exists) << c.name << ": never deleted unless empty";
        EXPECT_NE(tempfilename, file) << c.name;
    }
}

TEST_F(Load, BadInputHasAClearOutcome) {
    QByteArray random(64 * 1024, '\0');
    quint32 x = 2463534242u;
    for (char& b : random) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = char(x);
    }
    struct Case {
        const char* name;
        QByteArray data;
        int entries;    // loaded
        bool keptaside; // the file was damaged: a new log was started
    } cases[] = {
        {"random bytes", random, -1, true},
        {"one 10 MB line", QByteArray(10 * 1024 * 1024, 'x'), 0, true},
        {"10 MB quoted title",
         logheading + "\"d\",\"t\",\"e\",\"" + QByteArray(10 * 1024 * 1024, 'y') +
             "\",\"\",1,\"s\"\r\n",
         1, false},
        {"unbalanced quotes", logheading + "\"d\",\"t\",\"e,\"x\",\"\",1,\"s\"\r\n", 0, true},
        {"NUL bytes", logheading + line(QString("ab") + QChar(0) + "cd", 3) + QByteArray(100, '\0'),
         1, true},
        {"numbers out of range", logheading + line("Big", 70000) + line("Neg", -3), 2, false},
        {"tabs and line ends inside quotes",
         logheading + "\"d\",\"t\",\"e\",\"a\tb\r\nc\",\"\",1,\"s\"\r\n", 1, false},
    };
    for (const Case& c : cases) {
        resetstate();
        logfilepath = dir.path() + "/";
        windir = dir.path();
        view.boxes.clear();
        for (const QString& f : files())
            QFile::remove(path(f));
        writeall("zarn.log", c.data);
        loaddatabase();
        if (c.entries >= 0) {
            EXPECT_EQ(lastused, c.entries) << c.name;
        }
        EXPECT_EQ(fileexists(path("zarn.log.damaged-1")), c.keptaside) << c.name;
        if (c.keptaside) {
            EXPECT_EQ(readall("zarn.log.damaged-1"), c.data) << c.name;
        }
        for (int i = 1; i <= lastused; ++i) {
            EXPECT_LE(tasks[i].tasktitle.size(), 4096) << c.name;
            EXPECT_GE(tasks[i].taskduration, 0) << c.name;
            EXPECT_LE(tasks[i].taskduration, 32766) << c.name;
            for (QChar ch : tasks[i].tasktitle + tasks[i].taskchild + tasks[i].taskexe)
                EXPECT_TRUE(ch.unicode() >= 0x20 && ch != '"') << c.name;
        }
    }
}

TEST_F(Load, LimitedCountsAndCleanTitles) {
    writeall("zarn.log", logheading + line("Big", 70000) + line("Neg", -3) +
                             line(QString("a") + QChar(0) + "b", 1));
    sortorder = "x";
    loaddatabase();
    ASSERT_EQ(lastused, 3);
    EXPECT_EQ(tasks[1].taskduration, 32766);
    EXPECT_EQ(tasks[2].taskduration, 0);
    EXPECT_EQ(tasks[3].tasktitle, "a") << "cut at the NUL as every title is";
}
