// The daily history of this machine: what the ticks credit, how a day and a
// month end, what the file keeps of earlier runs and of damaged lines, the
// merges, the away time taken back, and a history folder that cannot be written.
#include "persistence_fixture.h"

#include "core/busy.h"
#include "core/sampling.h"
#include "core/taskdb.h"
#include "persistence/errorlog.h"
#include "persistence/history.h"
#include "persistence/undo.h"
#include "windows/commands.h"

#include <QFile>
#include <QSysInfo>

#include <unistd.h>

namespace {

QString row(const char* day, const char* exe, const char* title, const char* child,
               int seconds, const char* first, const char* last) {
    return QString(day) + ",\"" + exe + "\",\"" + title + "\",\"" + child + "\"," +
           QString::number(seconds) + "," + first + "," + last + "\r\n";
}

} // namespace

class History : public PersistenceTest {
  protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        historyhost = "alpha";
        mintime = 0;
        autosavetime = 60; // no tick autosaves: each test saves where it says
    }
    QString month(const QString& name) const { return path("history/alpha/" + name + ".csv"); }
    // As text, so a failure shows it.
    QString file(const QString& name) const { return QString::fromUtf8(contents(month(name))); }
    void put(const QString& name, const QString& data) const {
        QDir().mkpath(path("history/alpha"));
        QFile f(month(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data.toUtf8());
    }
    // Ticks in this window, 30 seconds apart, the first at the clock's time.
    void ticks(const QString& title, int n, const QString& exe = "/usr/bin/editor",
               const QString& dialog = {}) {
        windows.set(title, exe, dialog);
        for (int i = 0; i < n; ++i) {
            if (i > 0) clock.advance(30);
            takesample();
        }
        clock.advance(30);
    }
};

TEST_F(History, TicksBecomeTheDaysLinesWithoutTheMinimumTime) {
    mintime = 5;
    ticks("Notes - Editor", 3);
    ticks("Editor", 1, "/usr/bin/editor", "Save As");
    ticks("Notes - Editor", 1);
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(file("2026-12"),
              QString(historyheading) +
                  row("2026-12-22", "/usr/bin/editor", "Notes - Editor", "", 120, "10:45:00",
                      "10:47:00") +
                  row("2026-12-22", "/usr/bin/editor", "Editor", "Save As", 30, "10:46:30",
                      "10:46:30"));
    EXPECT_EQ(readall("zarn.log"), logheading) << "the log keeps its minimum time";
    EXPECT_EQ(mode(month("2026-12")), 0600);
    EXPECT_EQ(QDir(path("history/alpha")).entryList(QDir::Files), QStringList{"2026-12.csv"})
        << "no file left beside it";
}

TEST_F(History, EveryAutosaveWritesItAndAnUnchangedOneNothing) {
    newautosavefile();
    ticks("Notes", 1);
    ASSERT_EQ(savedatabase(true), 0);
    EXPECT_TRUE(file("2026-12").contains("\"Notes\",\"\",30,"));
    QFile::remove(month("2026-12"));
    ASSERT_EQ(savedatabase(true), 0);
    EXPECT_FALSE(QFile::exists(month("2026-12"))) << "nothing new to write";
}

TEST_F(History, MidnightAndTheMonthsEndSplitTheMinutes) {
    clock.current = QDateTime(QDate(2026, 12, 31), QTime(23, 59));
    ticks("Report", 4);
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(file("2026-12"), QString(historyheading) + row("2026-12-31", "/usr/bin/editor", "Report", "",
                                                    60, "23:59:00", "23:59:30"));
    EXPECT_EQ(file("2027-01"), QString(historyheading) + row("2027-01-01", "/usr/bin/editor", "Report", "",
                                                    60, "00:00:00", "00:00:30"));
    EXPECT_EQ(tasks[1].taskduration, 4) << "the entry has all of it";
}

TEST_F(History, AQueuedSampleCountsOnTheDayItWasTaken) {
    clock.current = QDateTime(QDate(2026, 12, 22), QTime(23, 59, 50));
    windows.set("Behind a question", "/usr/bin/editor");
    {
        BusyGuard command;
        queuesample();
        clock.advance(60); // the question is answered after midnight
    }
    ASSERT_EQ(lastused, 1);
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(file("2026-12"), QString(historyheading) + row("2026-12-22", "/usr/bin/editor",
                                                    "Behind a question", "", 30, "23:59:50",
                                                    "23:59:50"));
}

// Another run's lines of the day gain this run's time; other days and lines
// the program cannot read stay as they were, byte for byte.
TEST_F(History, TheFilesEarlierLinesAreKept) {
    const QString yesterday =
        row("2026-12-21", "/usr/bin/editor", "Notes", "", 600, "09:00:00", "17:00:00") +
        "2026-12-21,\"torn line\r\n";
    const QString damaged = "2026-12-22,\"/usr/bin/x\",\"two fields\"\r\n";
    put("2026-12", QString(historyheading) + yesterday +
                       row("2026-12-22", "/usr/bin/editor", "Notes", "", 90, "08:00:00",
                           "08:01:00") +
                       damaged +
                       row("2026-12-22", "/usr/bin/editor", "Mail", "", 30, "08:05:00",
                           "08:05:00"));
    ticks("Notes", 2);
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(file("2026-12"),
              QString(historyheading) + yesterday +
                  row("2026-12-22", "/usr/bin/editor", "Notes", "", 150, "08:00:00",
                      "10:45:30") +
                  row("2026-12-22", "/usr/bin/editor", "Mail", "", 30, "08:05:00", "08:05:00") +
                  damaged);
}

TEST_F(History, AFileThatCannotBeReadIsNeverReplaced) {
    // A folder where the month's file should be: it cannot be read as one.
    QDir().mkpath(month("2026-12"));
    ticks("Notes", 2);
    ASSERT_EQ(savedatabase(false), 0) << "the log saves";
    EXPECT_TRUE(QFileInfo(month("2026-12")).isDir());
    ASSERT_EQ(boxtexts().size(), 1);
    EXPECT_TRUE(boxtexts()[0].startsWith("Zarn could not write the history file " +
                                         month("2026-12") + ": "));
    // Readable again: the file's lines and the run's time together.
    QDir(month("2026-12")).removeRecursively();
    put("2026-12", QString(historyheading) + row("2026-12-22", "/usr/bin/editor", "Notes", "", 30,
                                        "08:00:00", "08:00:00"));
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(file("2026-12"), QString(historyheading) + row("2026-12-22", "/usr/bin/editor", "Notes", "",
                                                    90, "08:00:00", "10:45:30"));
}

TEST_F(History, AFolderLostForAWhileLosesNothingAndIsToldOnce) {
    // A file in the folder's way: no folder can be made there.
    historyfoldersetting = path("blocked");
    writeall("blocked", "not a folder");
    ticks("Notes", 2);
    for (int save = 0; save < 3; ++save) {
        ticks("Notes", 1);
        EXPECT_EQ(savedatabase(false), 0) << "the log still saves";
    }
    EXPECT_EQ(boxtexts().size(), 1);
    EXPECT_EQ(errors().size(), 1);
    EXPECT_EQ(readall("zarn.log"), logheading + "\"20261222\",\"10:45\",\"/usr/bin/editor\","
                                                "\"Notes\",\"\",2,\"202612221045\"\r\n");
    QFile::remove(path("blocked"));
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(QString::fromUtf8(contents(path("blocked/alpha/2026-12.csv"))),
              QString(historyheading) + row("2026-12-22", "/usr/bin/editor", "Notes", "", 150, "10:45:00",
                                   "10:47:00"));
    // Working again, a new failure is told again.
    QFile::remove(path("blocked/alpha/2026-12.csv"));
    QDir().mkpath(path("blocked/alpha/2026-12.csv"));
    ticks("Notes", 1);
    EXPECT_EQ(savedatabase(false), 0);
    EXPECT_EQ(boxtexts().size(), 2);
}

// The history's failure says what became of the log only when the same save
// wrote it: an autosave does not, and a save that failed told its own.
TEST_F(History, ItsFailureClaimsNoSaveOfTheLogThatDidNotHappen) {
    const QString keeps = "The history keeps this run's time in memory and writes it at the "
                          "next save that can; Zarn says this again only after one has.";
    struct Case {
        const char* name;
        bool toautosave;
        QString logfolder; // "" for the test's own
        QString says;      // of the log, before what the history does
        int boxes;
    } cases[] = {
        {"a save that wrote the log", false, "", "The log is saved. ", 1},
        {"an autosave", true, "", "", 1},
        {"a save whose log's medium is out", false, "/media/zarn-test-medium-out/logs/", "", 2},
    };
    writeall("blocked", "not a folder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resethistory();
        historyhost = "alpha";
        historyfoldersetting = path("blocked");
        view.boxes.clear();
        logfilepath = c.logfolder.isEmpty() ? dir.path() + "/" : c.logfolder;
        newautosavefile();
        ticks("Notes", 2);
        EXPECT_EQ(savedatabase(c.toautosave) != 0, !c.logfolder.isEmpty());
        ASSERT_EQ(view.boxes.size(), c.boxes);
        if (c.boxes == 2) {
            EXPECT_TRUE(view.boxes[0].text.startsWith("Zarn could not write the log file "));
        }
        const QString told = view.boxes.last().text;
        EXPECT_TRUE(told.startsWith("Zarn could not write the history file " +
                                    path("blocked/alpha/2026-12.csv")))
            << told.toStdString();
        EXPECT_EQ(told.section("\r\n", 1), c.says + keeps);
    }
}

// Where the log moves during the run, the history beside it moves too: the
// month read from the old folder is written back there once, then the new
// folder's file is read and added to.
TEST_F(History, AMonthIsWrittenBackWhereItWasReadWhenTheLogMoves) {
    ticks("Notes", 2);
    ASSERT_EQ(savedatabase(false), 0);
    const QString moved = path("moved/history/alpha/2026-12.csv");
    QDir().mkpath(path("moved/history/alpha"));
    const QString other = row("2026-12-22", "/usr/bin/mail", "Inbox", "", 600, "08:00:00", "08:10:00");
    {
        QFile f(moved);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((QString(historyheading) + other).toUtf8());
    }
    logfilepath = path("moved/");
    ticks("Notes", 1);
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(file("2026-12"), QString(historyheading) + row("2026-12-22", "/usr/bin/editor",
                                                             "Notes", "", 90, "10:45:00",
                                                             "10:46:00"));
    EXPECT_EQ(QString::fromUtf8(contents(moved)), QString(historyheading) + other);
    ticks("Notes", 1);
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(QString::fromUtf8(contents(moved)),
              QString(historyheading) + other +
                  row("2026-12-22", "/usr/bin/editor", "Notes", "", 30, "10:46:30", "10:46:30"));
    EXPECT_TRUE(file("2026-12").contains(",90,")) << "the old folder keeps what it had";
    EXPECT_TRUE(view.boxes.isEmpty());
}

TEST_F(History, NoFolderIsMadeOutsideTheHistorysAndNoLinkOfOthersFollowed) {
    // A folder above the history's that is not there, as a synced folder not mounted yet.
    historyfoldersetting = path("Sync/zarn");
    ticks("Notes", 1);
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_FALSE(QFileInfo::exists(path("Sync")));
    ASSERT_EQ(boxtexts().size(), 1);
    EXPECT_TRUE(boxtexts()[0].startsWith("Zarn could not write the history file " +
                                         path("Sync/zarn/alpha/2026-12.csv") +
                                         ": No such file or directory."))
        << boxtexts()[0].toStdString();
    // A link planted in place of the history folder, in a folder others may write.
    historyfoldersetting.clear();
    QDir().mkpath(path("elsewhere"));
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("history")));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0770), 0);
    resethistory();
    historyhost = "alpha";
    ticks("Notes", 1);
    EXPECT_EQ(savedatabase(false), 0) << "the log still saves";
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0700), 0);
    EXPECT_TRUE(QDir(path("elsewhere")).isEmpty());
    ASSERT_EQ(boxtexts().size(), 2);
    EXPECT_TRUE(boxtexts()[1].contains("it is a symbolic link that is in a folder that others "
                                       "can write"))
        << boxtexts()[1].toStdString();
}

// Root writes everywhere: the user nobody meets a folder it may not write.
TEST_F(History, AFolderThatMayNotBeWrittenLeavesTheLogToSave) {
    QTemporaryDir shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0755), 0);
    EXPECT_EQ(runasnobody("HistoryAsNobody.*", shared.path()), 0);
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
}

class HistoryAsNobody : public History {};

TEST_F(HistoryAsNobody, AFolderThatMayNotBeWrittenLeavesTheLogToSave) {
    const QString shared = qEnvironmentVariable(asnobody);
    if (shared.isEmpty()) GTEST_SKIP() << "runs as the child of History.AFolderThatMayNot...";
    ASSERT_NE(::geteuid(), 0u);
    historyfoldersetting = shared;
    ticks("Notes", 2);
    EXPECT_EQ(savedatabase(false), 0);
    ticks("Notes", 2);
    EXPECT_EQ(savedatabase(false), 0);
    EXPECT_TRUE(readall("zarn.log").contains("\"Notes\",\"\",2,"));
    EXPECT_EQ(boxtexts(),
              QStringList{"Zarn could not write the history file " + shared +
                          "/alpha/2026-12.csv: Permission denied.\r\nThe log is saved. The "
                          "history keeps this run's time in memory and writes it at "
                          "the next save that can; Zarn says this again only after one has."});
    EXPECT_EQ(errors().size(), 1);
}

// A merge moves today's time of the merged entry to the one it joins; the
// days before stay as they were, and the undo brings today back, with the
// time credited since.
TEST_F(History, AMergeAppliesToTodayOnlyAndItsUndoBringsTodayBack) {
    const QString yesterday =
        row("2026-12-21", "/usr/bin/a", "A", "", 300, "09:00:00", "09:05:00") +
        row("2026-12-21", "/usr/bin/a", "B", "", 60, "09:10:00", "09:11:00");
    put("2026-12", QString(historyheading) + yesterday +
                       row("2026-12-22", "/usr/bin/a", "A", "", 60, "08:00:00", "08:00:30"));
    ticks("A", 2, "/usr/bin/a");
    ticks("B", 1, "/usr/bin/a");
    const QString before = QString(historyheading) + yesterday +
                              row("2026-12-22", "/usr/bin/a", "A", "", 120, "08:00:00",
                                  "10:45:30") +
                              row("2026-12-22", "/usr/bin/a", "B", "", 30, "10:46:00", "10:46:00");
    ASSERT_EQ(savedatabase(false), 0);
    ASSERT_EQ(file("2026-12"), before);

    currentrow = 2; // B takes A's time
    consolidatebytype('E');
    ASSERT_EQ(lastused, 1);
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(file("2026-12"), QString(historyheading) + yesterday +
                                   row("2026-12-22", "/usr/bin/a", "B", "", 150, "08:00:00",
                                       "10:46:00"));

    windows.set("B", "/usr/bin/a");
    {
        BusyGuard question; // credited after the command, before the next tick
        queuesample();
    }
    undocommand();
    ASSERT_EQ(lastused, 2);
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(file("2026-12"), QString(historyheading) + yesterday +
                                   row("2026-12-22", "/usr/bin/a", "A", "", 120, "08:00:00",
                                       "10:45:30") +
                                   row("2026-12-22", "/usr/bin/a", "B", "", 60, "10:46:00",
                                       "10:46:30"));
}

TEST_F(History, DeletingOrExcludingAnEntryLeavesTheHistory) {
    ticks("Notes", 2);
    ticks("Mail", 1, "/usr/bin/mail");
    ASSERT_EQ(savedatabase(false), 0);
    const QString before = file("2026-12");
    currentrow = 1;
    deletetask();
    currentrow = 1;
    excludetask();
    ASSERT_EQ(lastused, 0);
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(file("2026-12"), before);
}

TEST_F(History, AwayTimeIsTakenBackFromTheTitlePair) {
    ticks("Notes", 4);
    ticks("Mail", 1, "/usr/bin/mail");
    const QDate today(2026, 12, 22);
    EXPECT_EQ(takebackhistory(today, "Notes", "", 60), 60);
    EXPECT_EQ(takebackhistory(today, "Mail", "", 90), 30) << "no more than it has";
    EXPECT_EQ(takebackhistory(today.addDays(-1), "Notes", "", 30), 0);
    EXPECT_EQ(takebackhistory(today, "Notes", "Other dialog", 30), 0);
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(file("2026-12"), QString(historyheading) + row("2026-12-22", "/usr/bin/editor", "Notes", "",
                                                    60, "10:45:00", "10:46:30"))
        << "a task without time has no line";
}

TEST_F(History, SettingsNameTheFolderTheMachineAndTheArchivesDays) {
    writeall("zarn.ini", "[history]\nfolder=shared/zarn\nhost=Work laptop/2\nkeepdays=30\n");
    loadsettings();
    EXPECT_EQ(historyfolder(), windir + "/shared/zarn/");
    EXPECT_EQ(historyhost, "Work laptop_2");
    EXPECT_EQ(archivekeepdays, 30);
    writeall("zarn.ini", "[history]\nkeepdays=-4\n");
    loadsettings();
    EXPECT_EQ(historyfolder(), logfilepath + "history/");
    EXPECT_EQ(historyhost, foldername(QSysInfo::machineHostName()));
    EXPECT_EQ(archivekeepdays, 0);
    const struct {
        QString host, folder;
    } names[] = {{"desk", "desk"},         {".hidden", "_hidden"}, {"a/b", "a_b"},
                 {"", "localhost"},        {"..", "_."},           {"tab\there", "tab_here"},
                 {QString(300, 'x'), QString(100, 'x')}};
    for (const auto& n : names)
        EXPECT_EQ(foldername(n.host), n.folder) << n.host.toStdString();
}
