// This machine's journal: what the ticks write and when, how a day ends,
// the next id after a restart, the merges as corrections, and a history
// folder that cannot be written or is not there. The delivery itself is
// tested in journal_writer_test.cpp.
#include "persistence_fixture.h"

#include "core/busy.h"
#include "core/sampling.h"
#include "core/taskdb.h"
#include "journal/journalformat.h"
#include "persistence/errorlog.h"
#include "persistence/history.h"
#include "persistence/undo.h"
#include "support/journalfiles.h"
#include "windows/commands.h"

#include <QFile>
#include <QSysInfo>

#include <unistd.h>

class History : public PersistenceTest {
  protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        historyhost = "alpha";
        mintime = 0;
        awayminutes = 0; // every tick credited for good: a tick line (the away tests hold theirs)
        autosavetime = 60; // no tick autosaves: each test saves where it says
    }
    QString local(const QString& day = "2026-12-22") const {
        return localjournal() + day + ".csv";
    }
    QString delivered(const QString& day = "2026-12-22") const {
        return path("history/alpha/" + day + ".csv");
    }
    QStringList lines(const QString& file) const { return journalticks(contents(file)); }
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
    QList<Correction> corrections() const {
        QList<Correction> out;
        for (const QByteArray& l : contents(localjournal() + "corrections.csv").split('\n')) {
            Correction c;
            if (parsecorrection(QByteArrayView(l).chopped(l.endsWith('\r') ? 1 : 0), c) ==
                LineResult::Good)
                out << c;
        }
        return out;
    }
};

// Each credited tick is a line at once, before any save, whatever the
// minimum time; the quit's batch delivers them all, byte for byte.
TEST_F(History, EachTickIsALineAtOnceAndTheQuitDeliversThem) {
    mintime = 5;
    ticks("Notes - Editor", 3);
    ticks("Editor", 1, "/usr/bin/editor", "Save As");
    ticks("Notes - Editor", 1);
    const QStringList expected{
        "tick 30 /usr/bin/editor|Notes - Editor| 10:44:30 #1",
        "tick 30 /usr/bin/editor|Notes - Editor| 10:45:00 #2",
        "tick 30 /usr/bin/editor|Notes - Editor| 10:45:30 #3",
        "tick 30 /usr/bin/editor|Editor|Save As 10:46:00 #4",
        "tick 30 /usr/bin/editor|Notes - Editor| 10:46:30 #5"};
    EXPECT_EQ(lines(local()), expected);
    EXPECT_TRUE(contents(local()).startsWith(journalheading));
    EXPECT_EQ(mode(local()), 0600);
    EXPECT_EQ(mode(localjournal()), 0700);
    endjournal();
    EXPECT_EQ(contents(delivered()), contents(local()));
    EXPECT_EQ(mode(delivered()), 0600);
    EXPECT_EQ(QDir(path("history/alpha")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".owner", "2026-12-22.csv"}))
        << "no month file, nothing beside them";
    EXPECT_EQ(contents(path("history/alpha/.owner")),
              contents(localjournal() + ".owner"));
    EXPECT_TRUE(view.boxes.isEmpty());
}

// A line goes into the file of the day its interval began; the ids go on
// across days, and after a restart from the last line there, a torn one
// ended first.
TEST_F(History, DaysSplitTheLinesAndIdsGoOnAcrossThemAndRestarts) {
    clock.current = QDateTime(QDate(2026, 12, 31), QTime(23, 59));
    ticks("Report", 3);
    EXPECT_EQ(lines(local("2026-12-31")),
              (QStringList{"tick 30 /usr/bin/editor|Report| 23:58:30 #1",
                           "tick 30 /usr/bin/editor|Report| 23:59:00 #2",
                           "tick 30 /usr/bin/editor|Report| 23:59:30 #3"}));
    ticks("Report", 1);
    EXPECT_EQ(lines(local("2027-01-01")),
              QStringList{"tick 30 /usr/bin/editor|Report| 00:00:00 #4"});
    resethistory(); // as a new run
    historyhost = "alpha";
    {
        QFile f(local("2027-01-01"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("2027-01-01T00:00:30+01:00,30,\"/usr/bin/editor\",\"Rep"); // a power cut
    }
    ticks("Report", 1);
    const QByteArray file = contents(local("2027-01-01"));
    EXPECT_TRUE(file.contains("\"Rep\r\n2027-01-01T00:00:30")) << file.toStdString();
    EXPECT_EQ(lines(local("2027-01-01")).value(1),
              "tick 30 /usr/bin/editor|Report| 00:00:30 #5");
}

TEST_F(History, AQueuedSampleCountsWhenItWasTaken) {
    clock.current = QDateTime(QDate(2026, 12, 22), QTime(23, 59, 50));
    windows.set("Behind a question", "/usr/bin/editor");
    {
        BusyGuard command;
        queuesample();
        clock.advance(60); // the question is answered after midnight
    }
    ASSERT_EQ(lastused, 1);
    EXPECT_EQ(lines(local()),
              QStringList{"tick 30 /usr/bin/editor|Behind a question| 23:59:20 #1"});
}

// A folder that cannot be written holds no tick and opens no box: told once
// in the error log, its reason in the status line's tooltip, and everything
// delivered once it can be written.
TEST_F(History, AFolderOutOfReachIsToldOnceAndReceivesItAllLater) {
    historyfoldersetting = path("blocked");
    writeall("blocked", "not a folder");
    for (int minute = 0; minute < 3; ++minute) {
        ticks("Notes", 2);
        clock.advance(60); // a batch each minute
        endjournal(); // waits for the batch; a tick later asks the next
        ASSERT_EQ(savedatabase(false), 0) << "the log still saves";
    }
    EXPECT_TRUE(view.boxes.isEmpty());
    ASSERT_EQ(errors().size(), 1) << errors().join('\n').toStdString();
    EXPECT_TRUE(errors().value(0).contains("could not write the history to " + path("blocked")))
        << errors().value(0).toStdString();
    EXPECT_TRUE(historywaiting().startsWith("History waiting in " + localjournal() + ": "))
        << historywaiting().toStdString();
    EXPECT_EQ(lines(local()).size(), 6);
    QFile::remove(path("blocked"));
    QDir().mkdir(path("blocked"));
    ticks("Notes", 1);
    endjournal();
    EXPECT_EQ(contents(path("blocked/alpha/2026-12-22.csv")), contents(local()));
    EXPECT_EQ(historywaiting(), "");
}

// A history folder the settings name is never made (a synced folder not
// mounted yet), nor one above it; the default one beside the log is, but
// never through a link planted in its place.
TEST_F(History, NoFolderIsMadeOutsideTheHistorysAndNoLinkFollowed) {
    historyfoldersetting = path("Sync/zarn");
    ticks("Notes", 1);
    endjournal();
    EXPECT_FALSE(QFileInfo::exists(path("Sync")));
    EXPECT_EQ(lines(local()).size(), 1);
    historyfoldersetting.clear();
    QDir().mkpath(path("elsewhere"));
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("history")));
    resethistory();
    historyhost = "alpha";
    ticks("Notes", 1);
    endjournal();
    EXPECT_TRUE(QDir(path("elsewhere")).isEmpty());
    EXPECT_TRUE(view.boxes.isEmpty());
    EXPECT_TRUE(historywaiting().contains(path("history"))) << historywaiting().toStdString();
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
    clock.advance(60);
    ticks("Notes", 2);
    endjournal();
    EXPECT_EQ(savedatabase(false), 0);
    EXPECT_TRUE(readall("zarn.log").contains("\"Notes\",\"\",2,")) << readall("zarn.log").toStdString();
    EXPECT_TRUE(view.boxes.isEmpty());
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors()[0].endsWith(" Zarn could not write the history to " + shared +
                                     "/alpha: Permission denied. It waits in " + localjournal() +
                                     " and goes there once it can."))
        << errors()[0].toStdString();
    EXPECT_EQ(lines(local()).size(), 4);
}

// A merge gives today's time of the merged entry, up to now, to the one it
// joins by a correction; its undo takes the correction back by another.
// Deleting or excluding an entry leaves the journal alone.
TEST_F(History, AMergeIsACorrectionOfTodayAndItsUndoAnother) {
    ticks("A", 2, "/usr/bin/a");
    ticks("B", 1, "/usr/bin/a");
    currentrow = 2; // B takes A's time
    consolidatebytype('E');
    ASSERT_EQ(lastused, 1);
    QList<Correction> c = corrections();
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0].action, CorrectionAction::Task);
    EXPECT_EQ(c[0].host, "alpha");
    EXPECT_EQ(c[0].from, QDateTime(QDate(2026, 12, 22), QTime(0, 0)));
    EXPECT_EQ(c[0].to, clock.now());
    EXPECT_EQ(QStringList({c[0].program, c[0].title, c[0].child}),
              QStringList({"/usr/bin/a", "B", ""}));
    EXPECT_EQ(QStringList({c[0].ofprogram, c[0].oftitle, c[0].ofchild}),
              QStringList({"/usr/bin/a", "A", ""}));
    EXPECT_EQ(c[0].id, 1);
    undocommand();
    ASSERT_EQ(lastused, 2);
    c = corrections();
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[1].action, CorrectionAction::Undo);
    EXPECT_EQ(c[1].undoes, 1);
    EXPECT_EQ(c[1].id, 2);
    EXPECT_EQ(lines(local()).size(), 3) << "no tick line rewritten";

    currentrow = 1;
    deletetask();
    undocommand();
    currentrow = 1;
    excludetask();
    EXPECT_EQ(corrections().size(), 2);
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
