// The sampling tick on the fake window system: what is credited to which task.
#include "core/busy.h"
#include "core/sampling.h"
#include "core/taskdb.h"
#include "persistence/save.h"
#include "persistence/undo.h"
#include "platform/fileio.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

class Sampling : public ZarnTest {};

TEST_F(Sampling, TopWindowAndDialogAreDifferentTasks) {
    windows.set("Editor", "/usr/bin/editor");
    takesample();
    EXPECT_EQ(pws, "Editor");
    EXPECT_EQ(ws, "");
    EXPECT_EQ(exename, "/usr/bin/editor");
    windows.set("Editor", "/usr/bin/editor", "Save As");
    takesample();
    EXPECT_EQ(pws, "Editor");
    EXPECT_EQ(ws, "Save As");
    ASSERT_EQ(lastused, 2);
    EXPECT_EQ(tasks[1].taskchild, "");
    EXPECT_EQ(tasks[2].taskchild, "Save As");
    EXPECT_EQ(tasks[2].taskexe, "/usr/bin/editor");
    takesample();
    EXPECT_EQ(tasks[2].taskduration, 2);
}

TEST_F(Sampling, TitlesAreCleaned) {
    struct Case {
        QByteArray raw;
        QString clean;
    } cases[] = {
        {"say \"hi\"", "say /hi/"},
        {QByteArray("cut\0after", 9), "cut"},
        {"tab\there\r\nnext", "tab here  next"},
        {"\xff\xfe bad", QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbd bad")},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleantitle(c.raw), c.clean) << c.raw.constData();
}

TEST_F(Sampling, LongTitleIsCutAsALoadCutsIt) {
    windows.set(QString(65536, 'x'), "/usr/bin/x");
    takesample();
    EXPECT_EQ(tasks[1].tasktitle.size(), maxtextlength);
    takesample();
    EXPECT_EQ(lastused, 1);
    EXPECT_EQ(tasks[1].taskduration, 2);
}

TEST_F(Sampling, OwnWindowsAndUntitledWindowsAreNotCredited) {
    windows.set("Zarn", ownexe);
    takesample();
    windows.none();
    takesample();
    windows.set("", "/usr/bin/x");
    takesample();
    EXPECT_EQ(lastused, 0);
    EXPECT_FALSE(dbchanged);
    // The tick's other duties still run.
    EXPECT_EQ(view.calls.count("updatestatus"), 3);
}

// A process id that a window only claims may name this program's process:
// then its own windows are known by their ids. Another copy of the program
// earns nothing by either word.
TEST_F(Sampling, WhereAProcessIdIsOnlyClaimedTheOwnWindowsAreKnownByTheirIds) {
    const uint32_t window = 0x400001, owner = 0x400002;
    const struct {
        const char* title;
        int64_t pid;
        bool claimed, dialog;
        QList<uint32_t> own;
        bool credited;
    } cases[] = {
        {"claims the program's process", ownpid(), true, false, {}, true},
        {"the program's own, claiming it", ownpid(), true, false, {window}, false},
        {"a dialog of the program's own window", ownpid(), true, true, {owner}, false},
        {"another copy, claiming its process", ownpid() + 1, true, false, {}, false},
        {"the program's, by the server's word", ownpid(), false, false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        windows.set(c.title, ownexe, c.dialog ? "dialog" : "", c.pid);
        windows.next.pidclaimed = windows.next.ownerpidclaimed = c.claimed;
        view.ownwindows = c.own;
        lastused = 0;
        takesample();
        EXPECT_EQ(lastused, c.credited ? 1 : 0);
    }
}

TEST_F(Sampling, FailedProgramLookupLeavesBlanks) {
    windows.set("Mystery", "");
    windows.next.exe.reset();
    takesample();
    ASSERT_EQ(lastused, 1);
    EXPECT_EQ(tasks[1].taskexe, QString(255, ' '));
}

TEST_F(Sampling, UndoOfferFallsBackAtEveryTick) {
    undokind = UndoExclusionAndDeletion;
    takesample();
    EXPECT_EQ(undokind, 2);
    EXPECT_EQ(view.undocaption, "Undo task exclusion");
    EXPECT_TRUE(view.undoenabled);
    takesample();
    EXPECT_EQ(undokind, 0);
    EXPECT_EQ(view.undocaption, "Reload from last save");
}

TEST_F(Sampling, NewEntryTakesItsStampsFromOneReading) {
    clock.current = QDateTime(QDate(1994, 12, 21), QTime(9, 5, 59));
    struct Case {
        QString fmt, sep, date, time;
    } cases[] = {{"yyyymmdd", ":", "19941221", "09:05"}, {"dd/MM/yy", ".", "21/12/94", "09.05"}};
    for (const Case& c : cases) {
        lastused = 0;
        shortdatefmt = c.fmt;
        timesep = c.sep;
        windows.set("Task", "/usr/bin/task");
        takesample();
        EXPECT_EQ(tasks[1].taskstardate, c.date);
        EXPECT_EQ(tasks[1].taskstartime, c.time);
        EXPECT_EQ(tasks[1].startcode, "199412210905");
        EXPECT_EQ(tasks[1].taskduration, 1);
    }
}

// Ticks that fall due while a command runs (a question open, a failure box):
// their samples are kept and credited, in order, when it ends.
class WaitingSamples : public ZarnTest {
  protected:
    // The timer's expiry, as the main window handles it while monitoring.
    void tick() { runtick(takesample, queuesample); }
    void work(const QString& title, int ticks = 1) {
        windows.set(title, "/usr/bin/" + title.toLower());
        for (int i = 0; i < ticks; ++i)
            tick();
    }
};

TEST_F(WaitingSamples, CreditedInOrderWhenTheCommandEnds) {
    autosavetime = 100;
    undokind = UndoDeletion; // the command's undo offer
    {
        BusyGuard command;
        work("Mail");
        work("Editor", 2);
        windows.set("Zarn", ownexe); // the program's own question, active
        tick();
        windows.set("Zarn", "/usr/bin/other", {}, ownpid());
        tick();
        windows.none();
        tick();
        work("Mail");
        EXPECT_EQ(windows.samples, 7);
        EXPECT_EQ(lastused, 0);
        EXPECT_FALSE(dbchanged);
        EXPECT_TRUE(view.calls.isEmpty());
    }
    ASSERT_EQ(lastused, 2);
    EXPECT_EQ(tasks[1].tasktitle, "Mail");
    EXPECT_EQ(tasks[1].taskduration, 2);
    EXPECT_EQ(tasks[1].taskexe, "/usr/bin/mail");
    EXPECT_EQ(tasks[2].tasktitle, "Editor");
    EXPECT_EQ(tasks[2].taskduration, 2);
    EXPECT_TRUE(waitingsamples.empty());
    // The tick fell due before the command's offer was made: it lasts until
    // the next tick that runs, which also does the autosave and the status.
    EXPECT_EQ(undokind, 1);
    EXPECT_EQ(view.calls.count("updatestatus"), 0);
    work("Mail");
    EXPECT_EQ(undokind, 0);
    EXPECT_EQ(tasks[1].taskduration, 3);
    EXPECT_EQ(view.calls.count("updatestatus"), 1);
}

// Known by its id only, the program's question is its own when the sample is
// taken; by the time the queue is credited it has closed.
TEST_F(WaitingSamples, AClosedQuestionOfTheProgramIsStillItsOwn) {
    {
        BusyGuard command;
        windows.set("Zarn database", "/usr/bin/other", {}, 4242);
        windows.next.pidclaimed = true;
        view.ownwindows = {windows.next.window};
        tick();
        view.ownwindows.clear();
    }
    EXPECT_EQ(lastused, 0);
}

TEST_F(WaitingSamples, ADayOfThemIsKeptTheNewest) {
    {
        BusyGuard command;
        work("Before", 5);
        work("Latest", int(maxwaitingsamples));
    }
    ASSERT_EQ(lastused, 1);
    EXPECT_EQ(tasks[1].tasktitle, "Latest");
    EXPECT_EQ(tasks[1].taskduration, int(maxwaitingsamples));
}

TEST_F(WaitingSamples, AnAutosaveFailureBoxDoesNotStopTheRecording) {
    struct BoxView : RecordingView {
        std::function<void()> whileopen;
        Answer message(const QString& text, const QString& title, Buttons b, Icon i) override {
            if (whileopen) whileopen();
            return RecordingView::message(text, title, b, i);
        }
    } boxview;
    svc.view = &boxview;
    autosavetime = 0;
    tempfilename = dir.path() + "/gone/ZARabcdef"; // every autosave fails
    clock.advance(1);
    boxview.whileopen = [&] {
        work("Work", 3);
        EXPECT_EQ(tasks[1].taskduration, 1);
    };
    work("Work");
    ASSERT_EQ(boxview.boxes.size(), 1);
    EXPECT_TRUE(boxview.boxes[0].text.contains(tempfilename));
    ASSERT_EQ(lastused, 1);
    EXPECT_EQ(tasks[1].taskduration, 4);
}

TEST_F(WaitingSamples, AQuitCreditsThemBeforeItsSave) {
    mintime = 0;
    deferredquit = [] { quitprogram(); };
    {
        BusyGuard question;
        work("Behind the question", 4);
        requestquit([] { quitprogram(); }); // a signal: it waits for the question
        EXPECT_FALSE(view.ended);
    }
    deferredquit = nullptr;
    EXPECT_TRUE(view.ended);
    EXPECT_TRUE(QRegularExpression("\"Behind the question\",\"\",2,")
                    .match(QString::fromUtf8(readall("zarn.log")))
                    .hasMatch())
        << readall("zarn.log").constData();
}

TEST_F(WaitingSamples, OutOfMemoryWhileAQuitCreditsThemSavesNothing) {
    mintime = 0;
    maxrecords = 1;
    addentry("Old", 4);
    agekeyfailure = [](int) { return 14; }; // the new task of a full database needs the keys
    {
        BusyGuard question;
        work("New");
        quitprogram();
    }
    agekeyfailure = nullptr;
    EXPECT_TRUE(quitting);
    EXPECT_TRUE(view.ended);
    EXPECT_FALSE(QFile::exists(path("zarn.log")));
}

// The one time of day a tick reads is its sample's, which the history
// credits to its day; the autosave interval adds none.
TEST_F(Sampling, TicksThatChangeNothingSetNothingAndReadOneTimeOfDay) {
    autosavetime = 100;
    windows.set("Editor", "/usr/bin/prog");
    takesample(); // a new entry: its start is a time of day
    const int sets = view.undosets, nows = clock.nows;
    for (int tick = 0; tick < 5; ++tick)
        takesample();
    EXPECT_EQ(tasks[1].taskduration, 6);
    EXPECT_EQ(view.undosets, sets) << "the undo offer stays as it is";
    EXPECT_EQ(clock.nows, nows + 5) << "the autosave interval is on the monotonic clock";
    // A command's offer, and its fall back at the next tick: each set once.
    saveundocopy(UndoDeletion);
    EXPECT_EQ(view.undocaption, "Undo task deletion");
    takesample();
    EXPECT_EQ(view.undocaption, "Reload from last save");
    EXPECT_TRUE(view.undoenabled);
    EXPECT_EQ(view.undosets, sets + 2);
}
