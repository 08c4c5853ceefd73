// Delete, exclude, the merges, compact and undo on the real main window.
#include "core/sampling.h"
#include "core/sorting.h"
#include "persistence/logfile.h"
#include "persistence/save.h"
#include "persistence/undo.h"
#include "platform/profile.h"
#include "support/formfixture.h"
#include "windows/commands.h"
#include "windows/gridinput.h"
#include "windows/preferences.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

// Runs the commands against the real form and the global arrays they share with it. A test fills
// tasks[1..lastused], sets currentrow or sourcerow or uses the mouse and keys, and then compares
// the entries, the undo caption and the recorded boxes. Questions are answered from the queue that
// answer() fills, or by messagehook where something must happen while a box is open. Durations
// count half minutes, while the log and the captions speak of whole minutes. An entry's number is
// one more than its grid row, and the grid must have been refreshed before a row can be pointed
// at.
class Commands : public FormTest {
  protected:
    // Entry i is "Ti" from /bin/pi with 10 * i half minutes, so that a sum tells which entries
    // were merged: 50 out of three entries can be T2 and T3 but not T1 and T2.
    void entries(int n) {
        for (int i = 1; i <= n; ++i)
            addentry("T" + QString::number(i), int16_t(10 * i), "/bin/p" + QString::number(i));
        form->refreshgrid();
    }
    QStringList titles() const {
        QStringList out;
        for (int i = 1; i <= lastused; ++i)
            out << tasks[i].tasktitle;
        return out;
    }
    // The centre of an entry's title cell, in the coordinates of the viewport, which is why the
    // mouse events are sent there and not to the grid. The cell must exist, as its item is
    // dereferenced.
    QPoint rowpoint(int entry) const {
        return form->Grid1->visualItemRect(form->Grid1->item(entry - 1, 1)).center();
    }
};

// The undo copy is taken before the question is put, so even a refused deletion changes the offer.
// Undoing puts the entry back in its old place and returns the menu to the reload.
TEST_F(Commands, DeleteAsksThenUndoBringsItBack) {
    expertmode = 0;
    entries(3);
    currentrow = 2;
    // One answer for two deletions: the first is refused, and the second finds the queue empty,
    // which counts as consent. Other tests here rely on that too.
    answer({Answer::No});
    deletetask();
    EXPECT_EQ(lastused, 3);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "Delete\r\n\r\n/bin/p2\r\nT2\r\n\r\n\r\nfrom Zarn log?");
    EXPECT_EQ(boxes[0].title, "Zarn Database Management");
    EXPECT_EQ(form->mUndo->text(), "Undo task deletion"); // the copy stays as taken
    deletetask();
    EXPECT_EQ(titles(), (QStringList{"T1", "T3"}));
    EXPECT_TRUE(dbchanged);
    undocommand();
    EXPECT_EQ(boxes.last().text, "Undo task deletion?");
    EXPECT_EQ(titles(), (QStringList{"T1", "T2", "T3"}));
    EXPECT_EQ(form->mUndo->text(), "Reload from last save");
}

TEST_F(Commands, NothingHappensWithoutAnEntry) {
    entries(2);
    // The numbers just outside the valid 1 to 2, and a negative one. Both variables are set
    // because deletetask() goes by currentrow and consolidatebyhand() by sourcerow.
    for (int row : {0, 3, -1}) {
        currentrow = sourcerow = row;
        deletetask();
        excludetask();
        consolidatebytype('T');
        consolidatebyhand();
    }
    EXPECT_EQ(lastused, 2);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(pendingmode, 0);
}

TEST_F(Commands, DeletingTheOnlyEntry) {
    entries(1);
    currentrow = 1;
    deletetask();
    EXPECT_EQ(lastused, 0);
    EXPECT_EQ(form->Grid1->rowCount(), 0);
    // The menu's items are checked as they stand when it opens, so the signal is sent by hand
    // instead of popping the menu up.
    emit form->mTasks->aboutToShow();
    EXPECT_FALSE(form->mDeltask->isEnabled());
    EXPECT_FALSE(form->mExclude->isEnabled());
}

TEST_F(Commands, ExcludeWithRemovalAndItsUndo) {
    expertmode = 0;
    entries(3);
    // Entries 1 and 3 now share a program, so removing by program has to take both, not just the
    // selected one.
    tasks[3].taskexe = "/bin/p1";
    tasks[2].taskexe = "/BIN/P1"; // differs in case: stays
    currentrow = 1;
    excludetask();
    EXPECT_EQ(sound.beeps, 1);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].text,
              "Exclude tasks done using\r\n\r\n/bin/p1\r\n\r\nfrom Zarn monitoring?");
    EXPECT_EQ(boxes[0].title, "Zarn Configuration");
    EXPECT_EQ(boxes[1].text, "/bin/p1\r\n\r\nRemove Excluded tasks from database");
    EXPECT_EQ(boxes[1].title, "Zarn Exclusion");
    EXPECT_EQ(titles(), (QStringList{"T2"}));
    EXPECT_EQ(exclusions[1], "/bin/p1");
    EXPECT_EQ(Profile(path("zarn.ini")).string("exclusions", "exclusion1", ""), "/bin/p1");
    EXPECT_EQ(form->mUndo->text(), "Undo task exclusion and deletion");
    // One tick takes the deletion out of the offer but leaves the exclusion in it, so the undo
    // that follows restores the list and not entries 1 and 3.
    takesample();
    EXPECT_EQ(form->mUndo->text(), "Undo task exclusion");
    undocommand();
    EXPECT_EQ(titles(), (QStringList{"T2"})); // only the list comes back
    EXPECT_EQ(exclusions[1], "");
    // The default "?" tells an entry that was written back empty from one that is missing in the
    // file.
    EXPECT_EQ(Profile(path("zarn.ini")).string("exclusions", "exclusion1", "?"), "");
}

TEST_F(Commands, ExcludeRefusals) {
    entries(2);
    // The shell counts as excluded without standing in the list: "p2" is matched with the last
    // part of /bin/p2.
    shellname = "p2";
    currentrow = 2;
    excludetask();
    EXPECT_EQ(boxes.last().text, "/bin/p2 is already on Exclusions list");
    // The shell's name has to stop matching first, or the refusal above would come before the full
    // list is noticed.
    shellname = "XXX";
    for (int k = 1; k <= exclusioncount; ++k)
        exclusions[k] = "/x" + QString::number(k);
    excludetask();
    EXPECT_EQ(boxes.last().text, "Maximum number of exclusions already in operation");
    // As with a deletion, the copy precedes the checks, so a refused exclusion still leaves its
    // offer.
    EXPECT_EQ(form->mUndo->text(), "Undo task exclusion");
    EXPECT_EQ(lastused, 2);
    expertmode = 0;
    // One free slot lets the command get past the full list to its question, which is then
    // answered with No.
    exclusions[10].clear();
    answer({Answer::No});
    excludetask();
    undocommand(); // restores a list that did not change
    EXPECT_EQ(exclusions[10], "");
}

// The path holds the characters that have a meaning in ini syntax, and it is read back from the
// file, so writing and parsing must agree on them.
TEST_F(Commands, ExclusionWithIniCharactersRoundTrips) {
    entries(1);
    tasks[1].taskexe = "/opt/a=b;c[d]#e";
    currentrow = 1;
    excludetask();
    EXPECT_EQ(Profile(path("zarn.ini")).string("exclusions", "exclusion1", ""), "/opt/a=b;c[d]#e");
}

// Titles are compared without regard to case, and the selected entry is the one that survives,
// with its own spelling. Matches are taken from both sides of it: entry 2 goes, which moves 5 up
// to 4, and entry 8 goes too, which leaves 7 of 9.
TEST_F(Commands, ConsolidateByTitleFromTheMiddle) {
    entries(9);
    for (int k : {2, 5, 8})
        tasks[k].tasktitle = k == 5 ? "same" : "SAME";
    currentrow = 5;
    sortorder = "L";
    consolidatebytype('T');
    EXPECT_EQ(lastused, 7);
    EXPECT_EQ(tasks[4].tasktitle, "same");
    EXPECT_EQ(tasks[4].taskduration, 20 + 50 + 80);
    EXPECT_EQ(sortstate, 1);
    EXPECT_EQ(form->mUndo->text(), "Undo Consolidate by task title");
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(Commands, ConsolidateByApplicationWithoutMatch) {
    entries(3);
    // Cleared so that the true checked below can come only from the command, which marks the
    // database as changed even when it merges nothing.
    dbchanged = false;
    sortorder = "S";
    currentrow = 2;
    consolidatebytype('E');
    EXPECT_EQ(lastused, 3);
    EXPECT_TRUE(dbchanged);
    EXPECT_EQ(sortstate, 1);
    // Without a match no undo copy is taken, so the menu keeps its resting offer.
    EXPECT_EQ(form->mUndo->text(), "Reload from last save");
}

TEST_F(Commands, MergedTimeStopsAtTheLimit) {
    entries(2);
    tasks[1].taskduration = 30000;
    tasks[2].taskduration = 30000;
    sourcerow = 1;
    // This is the state consolidatebyhand() leaves behind; consolidatepair() is the second half of
    // that merge and takes the target's number. The sum of 60000 would not fit the 16-bit
    // duration, so it stops at 32767.
    pendingmode = MergeByHand;
    consolidatepair(2);
    EXPECT_EQ(tasks[1].taskduration, 32767);
}

// A merge by hand has two halves: consolidatebyhand() marks the source with an icon and sets
// pendingmode, and consolidatepair() names the target and clears both, whether it merges or
// refuses.
TEST_F(Commands, ByHandOntoItsOwnSourceAndOntoAnother) {
    expertmode = 0;
    entries(3);
    sourcerow = 2;
    consolidatebyhand();
    EXPECT_EQ(boxes.last().text,
              "Time for:\r\n/bin/p2\r\nT2\r\n\r\nwill be added to the next entry you click on");
    EXPECT_EQ(boxes.last().icon, Icon::Exclamation);
    EXPECT_EQ(pendingmode, 1);
    EXPECT_FALSE(form->Grid1->item(1, 0)->icon().isNull());
    consolidatepair(2);
    EXPECT_EQ(boxes.last().text, "Can't Consolidate an entry with itself");
    EXPECT_EQ(pendingmode, 0);
    EXPECT_TRUE(form->Grid1->item(1, 0)->icon().isNull());

    // sourcerow is still 2 after the refusal, so the merge can be started again without selecting
    // anew.
    consolidatebyhand();
    consolidatepair(3);
    EXPECT_EQ(boxes.last().text, "Add\r\n/bin/p2\r\nT2\r\n\r\nto\r\n/bin/p3\r\nT3\r\n");
    EXPECT_EQ(titles(), (QStringList{"T1", "T3"}));
    // T2's 20 and T3's 30. The target was entry 3 and is now 2, as the source above it is gone.
    EXPECT_EQ(tasks[2].taskduration, 50);
    EXPECT_EQ(form->mUndo->text(), "Undo Consolidate operation");
    undocommand();
    EXPECT_EQ(boxes.last().text, "Undo Consolidation operation?");
    EXPECT_EQ(lastused, 3);
}

TEST_F(Commands, ByHandCancelledOnTheHeadingRow) {
    entries(3);
    sourcerow = 1;
    consolidatebyhand();
    // Entry numbers start at 1, so 0 stands for the heading: the merge is called off and nothing
    // is added.
    consolidatepair(0);
    EXPECT_EQ(lastused, 3);
    EXPECT_EQ(pendingmode, 0);
    EXPECT_EQ(tasks[1].taskduration, 10);
}

// A drag with Ctrl goes through press, move and release, with pendingmode at 2 where a merge by
// hand has 1. The press marks the source and changes the cursor, and the release names the target.
TEST_F(Commands, CtrlDragMergesInTheRealGrid) {
    entries(8);
    QWidget* vp = form->Grid1->viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::ControlModifier, rowpoint(3));
    EXPECT_EQ(pendingmode, 2);
    EXPECT_EQ(vp->cursor().shape(), Qt::SizeVerCursor);
    EXPECT_FALSE(form->Grid1->item(2, 0)->icon().isNull());
    // Built by hand to look like a real drag: a move changes no button, hence NoButton, while the
    // left button is among those held down.
    QMouseEvent move(QEvent::MouseMove, rowpoint(7), vp->mapToGlobal(rowpoint(7)), Qt::NoButton,
                     Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(vp, &move);
    EXPECT_EQ(form->Grid1->selectedRanges().size(), 1);
    // The selection leaves out column 0, where the icon is shown.
    EXPECT_EQ(form->Grid1->selectedRanges()[0].leftColumn(), 1);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::ControlModifier, rowpoint(7));
    EXPECT_EQ(pendingmode, 0);
    EXPECT_EQ(lastused, 7);
    EXPECT_EQ(tasks[6].tasktitle, "T7");
    // T3's 30 and T7's 70; the target moved from 7 to 6 when entry 3 was taken out above it.
    EXPECT_EQ(tasks[6].taskduration, 100);
    EXPECT_TRUE(boxes.isEmpty()); // expert mode
    undocommand();
    EXPECT_EQ(lastused, 8);
}

// Letting go on the row that was pressed is no merge: no box appears and the icon goes, although
// the cursor keeps its shape until another press sets it.
TEST_F(Commands, CtrlDragReleasedOnItsOwnRow) {
    entries(3);
    QWidget* vp = form->Grid1->viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::ControlModifier, rowpoint(2));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::ControlModifier, rowpoint(2));
    EXPECT_EQ(lastused, 3);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(form->Grid1->item(1, 0)->icon().isNull());
    EXPECT_EQ(vp->cursor().shape(), Qt::SizeVerCursor); // until the next press
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, rowpoint(1));
    EXPECT_EQ(vp->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Commands, RightClickOnTheHeadingSelectsNoEntry) {
    entries(30);
    // Scrolled, so that a point in the heading mistaken for one in the rows would hit some entry
    // further down and the deletion below would remove it.
    form->Grid1->verticalScrollBar()->setValue(10);
    QWidget* header = form->Grid1->horizontalHeader()->viewport();
    // Started before the click, because a popup that runs its own event loop would keep
    // mouseClick() from returning.
    QTimer::singleShot(50, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    QTest::mouseClick(header, Qt::RightButton, Qt::NoModifier, QPoint(20, 5));
    EXPECT_EQ(currentrow, 0);
    deletetask();
    EXPECT_EQ(lastused, 30);
}

// Compacting writes the log without the short entries and then asks whether to read it back. The
// limit of 5 minutes is 10 half minutes, and an entry of exactly that length goes as well, so
// "ten" is dropped and "eleven" is kept.
TEST_F(Commands, CompactDropsShortEntriesThroughTheLog) {
    expertmode = 0;
    mintime = 5;
    addentry("ten", 10);
    addentry("eleven", 11);
    dbchanged = true;
    answer({Answer::Yes, Answer::No});
    compactdatabase();
    EXPECT_EQ(boxes[0].text, "Remove tasks of duration less than 5 minutes?");
    EXPECT_EQ(boxes[1].text, "Reload database from disk?");
    EXPECT_EQ(lastused, 2); // No at the reload: memory keeps both
    EXPECT_EQ(form->mUndo->text(), "Undo Compact database");
    const QByteArray log = readall("zarn.log");
    // The log holds whole minutes: 11 half minutes are written as 5. Read back below, they become
    // 10, so a reload costs the odd half minute.
    EXPECT_TRUE(log.contains("\"eleven\",\"\",5,"));
    EXPECT_FALSE(log.contains("\"ten\""));
    answer({Answer::Yes, Answer::Yes});
    compactdatabase();
    EXPECT_EQ(titles(), (QStringList{"eleven"}));
    EXPECT_EQ(tasks[1].taskduration, 10);
    EXPECT_EQ(form->mUndo->text(), "Reload from last save");
}

// Sorting withdraws the offer at once, without waiting for the next tick.
TEST_F(Commands, SortRightAfterADeletionOffersTheReload) {
    entries(3);
    currentrow = 1;
    deletetask();
    sortdatabase();
    EXPECT_EQ(form->mUndo->text(), "Reload from last save");
}

TEST_F(Commands, ExpertModeUndoesAtOnceButTheReloadStillAsks) {
    entries(2);
    currentrow = 1;
    deletetask();
    // Restores the entry and leaves the reload as the offer, so the second undocommand() below is
    // a reload. That one would discard what is in memory, and it asks even in expert mode.
    undocommand();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(lastused, 2);
    answer({Answer::No});
    undocommand();
    EXPECT_EQ(boxes.last().text, "Reload from last save?");
    EXPECT_EQ(boxes.last().title, "Undo");
}

// A tick that comes while a command is waiting for its answer samples the window but holds the
// credit back, since the command may be about to move or remove entries. The credit is given once
// the command is done.
TEST_F(Commands, ATickDuringAQuestionIsCreditedAfterTheCommand) {
    expertmode = 0;
    autosavetime = 100;
    entries(2);
    windows.set("T1", "/bin/p1");
    currentrow = 2;
    form->messagehook = [this](const QString&, const QString&, Buttons, Icon) {
        form->ontimer(); // the timer fires inside the box
        EXPECT_EQ(windows.samples, 1);
        EXPECT_EQ(tasks[1].taskduration, 10);
        return Answer::Yes;
    };
    emit form->mDeltask->triggered();
    EXPECT_EQ(lastused, 1);
    // Still one sample: the 11 below comes from the one taken inside the box, not from a new look
    // at the window.
    EXPECT_EQ(windows.samples, 1);
    EXPECT_EQ(tasks[1].taskduration, 11);
    // The tick fell due before the deletion was done: the offer lasts until the next one.
    EXPECT_EQ(form->mUndo->text(), "Undo task deletion");
    form->ontimer();
    EXPECT_EQ(form->mUndo->text(), "Reload from last save");
}

TEST_F(Commands, TicksWhileSuspendedAndBusyCreditNothing) {
    expertmode = 0;
    windows.set("T1", "/bin/p1");
    form->togglesuspend();
    bool asked = false;
    form->messagehook = [&](const QString& text, const QString&, Buttons, Icon) {
        // Without this check the zeros below would also pass if no box had appeared and the tick
        // had never fired. Answering No keeps the reload itself out of the test.
        asked = text == "Reload database from disk?";
        form->ontimer();
        return Answer::No;
    };
    emit form->mReload->triggered();
    EXPECT_TRUE(asked);
    EXPECT_EQ(windows.samples, 0);
    // A tick during suspension must not leave a sample waiting either, or it would be credited
    // when the command ends.
    EXPECT_TRUE(waitingsamples.empty());
}

TEST_F(Commands, MenuItemsRunTheirCommands) {
    entries(3);
    currentrow = sourcerow = 1;
    emit form->mDeltask->triggered();
    EXPECT_EQ(lastused, 2);
    EXPECT_EQ(currentrow, 0); // the deleted entry took the selection with it
    // The deletion cleared the selection, so entry 1, now T2 of /bin/p2, has to be selected again
    // for the commands that follow.
    currentrow = sourcerow = 1;
    emit form->mByTitle->triggered();
    EXPECT_EQ(form->mUndo->text(), "Undo task deletion"); // no match: no new copy
    emit form->mExclude->triggered();
    EXPECT_EQ(exclusions[1], "/bin/p2");
    answer({Answer::No});
    emit form->mPrint->triggered();
    EXPECT_EQ(boxes.last().text, "Print copy of your Zarn database?");
    emit form->mPreferences->triggered();
    EXPECT_NE(fConfig::instance(), nullptr);
    emit form->mAbout->triggered();
    EXPECT_EQ(aboutmode, 1);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != form.get()) w->close();
    // Deferred deletions wait for an event loop, and none runs here, so they are delivered by hand
    // before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Accepting the preferences takes the list over from the fields. Had the open window not been told
// of the new exclusion, its empty field would wipe it out.
TEST_F(Commands, ExclusionShowsInTheOpenPreferencesAndAcceptKeepsIt) {
    entries(2);
    fConfig::openpreferences();
    auto* field = fConfig::instance()->findChild<QLineEdit*>("exclusionname1");
    ASSERT_NE(field, nullptr);
    currentrow = 2;
    emit form->mExclude->triggered();
    EXPECT_EQ(field->text(), "/bin/p2");
    answer({Answer::No}); // not permanent: memory only
    QTest::keyClick(fConfig::instance(), Qt::Key_Return);
    EXPECT_EQ(exclusions[1], "/bin/p2");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The save in between wrote the log without T2 and cleared dbchanged. The undo must set it again,
// since the database now differs from the file.
TEST_F(Commands, UndoAfterASaveIsSavedAgain) {
    entries(3);
    currentrow = 2;
    deletetask();
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_FALSE(dbchanged);
    undocommand();
    EXPECT_TRUE(dbchanged);
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_TRUE(readall("zarn.log").contains("\"T2\""));
}

TEST_F(Commands, TheKeyboardSelectionIsWhatCommandsActOn) {
    entries(4);
    QWidget* vp = form->Grid1->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, rowpoint(1));
    EXPECT_EQ(currentrow, 1);
    // The arrow keys move currentrow along with the grid's selection, from 1 to 3, so Del acts on
    // the highlighted row and not on the one last clicked.
    QTest::keyClick(form->Grid1, Qt::Key_Down);
    QTest::keyClick(form->Grid1, Qt::Key_Down);
    EXPECT_EQ(currentrow, 3);
    QTest::keyClick(form->Grid1, Qt::Key_Delete, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(exclusions[1], "/bin/p3"); // Ctrl with the keypad's Del excludes too
    EXPECT_EQ(titles(), (QStringList{"T1", "T2", "T4"}));
}

// After a merge the target stays selected, after a merge by type the entry it started from, and
// after a removal nothing. The numbers follow the entries: in "drag 2 7" the source above the
// target goes, so 7 becomes 6, while in "click 6" onto 2 the target keeps its number. Sorted by
// longest, the second shortest of eight ends up seventh.
TEST_F(Commands, TheSelectionStaysWithTheEntryTheUserActedOn) {
    // Two titles and one program that the merges by type find.
    const QStringList titles = {"T1", "Mail", "T3", "T4", "Mail", "T6", "T7", "Mail"};
    const QStringList exes = {"/bin/p1", "/bin/p2", "/bin/ed", "/bin/p4",
                              "/bin/p5", "/bin/ed", "/bin/p7", "/bin/p8"};
    const struct {
        QStringList steps; // what the user does, in order
        QString selected;  // program and title of the selected entry; empty for none
        int at;            // its number now
    } cases[] = {
        {{"click 3", "by hand", "click 6"}, "/bin/ed T6", 5},
        {{"click 6", "by hand", "click 2"}, "/bin/p2 Mail", 2},
        {{"drag 2 7"}, "/bin/p7 T7", 6},
        {{"click 5", "by title"}, "/bin/p5 Mail", 4},
        {{"click 6", "by application"}, "/bin/ed T6", 5},
        {{"click 3", "del"}, "", 0},
        {{"click 4", "ctrl+del"}, "", 0},
        {{"asking", "click 4", "ctrl+del"}, "/bin/p4 T4", 4}, // excluded, but kept in the database
        {{"click 5", "by title", "undo"}, "/bin/p5 Mail", 5},
        {{"click 2", "sort longest"}, "/bin/p2 Mail", 7},
    };
    QWidget* vp = form->Grid1->viewport();
    // Unlike the click helper, this keeps the left button held through press, move and release,
    // which a drag needs.
    const auto mouse = [&](QEvent::Type type, int entry, Qt::KeyboardModifiers modifiers) {
        QMouseEvent e(type, rowpoint(entry), vp->mapToGlobal(rowpoint(entry)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::LeftButton,
                      modifiers);
        QApplication::sendEvent(vp, &e);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps.join(", ").toStdString());
        // The cases share one form, so each starts over. The exclusions matter as much as the
        // entries: two cases exclude /bin/p4, and the second would be refused if the first one's
        // were still listed. Expert mode is set again because "asking" turns it off.
        lastused = 0;
        for (int k = 0; k < 8; ++k)
            addentry(titles[k], int16_t(10 * (k + 1)), exes[k]);
        exclusions.fill({});
        expertmode = 1;
        form->refreshgrid();
        for (const QString& step : c.steps) {
            const QStringList w = step.split(' ');
            if (w[0] == "click") {
                // After "by hand" this same click is what completes the merge, with the clicked
                // row as the target.
                QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, rowpoint(w[1].toInt()));
            } else if (w[0] == "drag") {
                mouse(QEvent::MouseButtonPress, w[1].toInt(), Qt::ControlModifier);
                mouse(QEvent::MouseMove, w[2].toInt(), Qt::ControlModifier);
                mouse(QEvent::MouseButtonRelease, w[2].toInt(), Qt::ControlModifier);
            } else if (step == "asking") {
                expertmode = 0;
                answer({Answer::Yes, Answer::No}); // exclude: yes; remove its entries: no
            } else if (step == "del" || step == "ctrl+del") {
                QTest::keyClick(form->Grid1, Qt::Key_Delete,
                                step == "del" ? Qt::NoModifier : Qt::ControlModifier);
            } else if (step == "sort longest") {
                // Setting an index the box already has signals no change, so a second case of this
                // kind would have to put it back first.
                form->cSortOrder->setCurrentIndex(1);
            } else {
                // A step not known here falls through to the merge by application, so a mistyped
                // one is not reported.
                QAction* a = step == "by hand"    ? form->mByHand
                             : step == "by title" ? form->mByTitle
                             : step == "undo"     ? form->mUndo
                                                  : form->mByApp;
                emit a->triggered();
            }
        }
        // Both must agree, as some commands read the one and some the other.
        EXPECT_EQ(currentrow, c.at);
        EXPECT_EQ(sourcerow, c.at);
        // The number 0 is no entry, so it is checked before it is used as an index.
        const QString selected = isentry(currentrow)
                                     ? tasks[currentrow].taskexe + " " + tasks[currentrow].tasktitle
                                     : QString();
        EXPECT_EQ(selected, c.selected);
        // What the grid highlights is what the next Del acts on.
        const QList<QTableWidgetSelectionRange> shown = form->Grid1->selectedRanges();
        // Stops the test on a mismatch, because shown[0] is read next.
        ASSERT_EQ(shown.size(), c.at ? 1 : 0);
        if (c.at) {
            EXPECT_EQ(shown[0].topRow(), c.at - 1);
            EXPECT_EQ(shown[0].bottomRow(), c.at - 1);
        }
    }
}

TEST_F(Commands, NoMergeOutsideTheRowsOrWhileTheOrderChanges) {
    entries(30);
    // The durations in order show a wrong merge in two ways: the list gets shorter and one of its
    // values grows.
    auto durations = [] {
        QList<int16_t> d;
        for (int i = 1; i <= lastused; ++i)
            d << tasks[i].taskduration;
        return d;
    };
    const QList<int16_t> before = durations();
    QWidget* vp = form->Grid1->viewport();
    // Released below the grid, over the status lines.
    QTest::mousePress(vp, Qt::LeftButton, Qt::ControlModifier, rowpoint(2));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::ControlModifier,
                        QPoint(rowpoint(2).x(), vp->height() + 45));
    EXPECT_EQ(durations(), before);
    EXPECT_EQ(pendingmode, 0);
    // A merge by hand waits; a right click and then a sort call it off.
    sourcerow = 1;
    consolidatebyhand();
    // The right click neither completes the merge nor ends it; it is the sort that does, since
    // sourcerow is a number and could name another entry in the new order. The left click after it
    // merely selects.
    QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, rowpoint(3));
    EXPECT_EQ(pendingmode, 1);
    EXPECT_EQ(lastused, 30);
    form->cSortOrder->setCurrentIndex(1); // Longest
    EXPECT_EQ(pendingmode, 0);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, rowpoint(3));
    EXPECT_EQ(lastused, 30);
}

// Calls saveundocopy() directly, as just the caption is under test. The exclusion with deletion is
// the one kind that takes two ticks to wear off. After them the menu is back at the reload, so the
// next kind needs no reset.
TEST_F(Commands, EachOfferFallsBackAtTheTicks) {
    // Kind, caption after the command, after one tick, after two.
    struct Case {
        UndoKind kind;
        const char* caption;
        const char* oneticklater;
    } cases[] = {
        {UndoDeletion, "Undo task deletion", "Reload from last save"},
        {UndoExclusion, "Undo task exclusion", "Reload from last save"},
        {UndoExclusionAndDeletion, "Undo task exclusion and deletion", "Undo task exclusion"},
        {UndoCompact, "Undo Compact database", "Reload from last save"},
        {UndoConsolidate, "Undo Consolidate operation", "Reload from last save"},
        {UndoConsolidateByTitle, "Undo Consolidate by task title", "Reload from last save"},
        {UndoConsolidateByApplication, "Undo Consolidate by Application", "Reload from last save"},
    };
    autosavetime = 100;
    for (const Case& c : cases) {
        saveundocopy(c.kind);
        EXPECT_EQ(form->mUndo->text(), c.caption);
        EXPECT_TRUE(form->mUndo->isEnabled());
        takesample();
        EXPECT_EQ(form->mUndo->text(), c.oneticklater) << c.kind;
        takesample();
        EXPECT_EQ(form->mUndo->text(), "Reload from last save") << c.kind;
    }
}

TEST_F(Commands, TheRestingOfferReadsTheAutosaveAfterARecovery) {
    QDir().mkpath(dir.path() + "/state/zarn");
    tempfilename = dir.path() + "/state/zarn/ZARabc123";
    QFile f(tempfilename);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\"20261222\",\"10:45\",\"/bin/a\",\"Recovered\",\"\",7,\"202612221045\"\r\n");
    // Closed before the load, so that the buffered line is in the file when it is read.
    f.close();
    // The log has its heading and no entries, so the one entry found after loading must come from
    // the autosave.
    writeall("zarn.log", QByteArray("\"start date\",\"start time\",\"path\\program\",\"main task "
                                    "title\",\"child window\",\"minutes\",\"startcode\"\r\n"));
    loadfromautosave = true;
    loaddatabase();
    ASSERT_EQ(lastused, 1);
    EXPECT_EQ(form->mUndo->text(), "Reload from last autosave");
    // A value found in neither file, so the 14 below proves that the undo read the autosave again:
    // 7 minutes, counted in half minutes.
    tasks[1].taskduration = 99; // changed since the autosave
    undocommand();
    EXPECT_EQ(boxes.last().text, "Reload from last autosave?");
    EXPECT_EQ(tasks[1].taskduration, 14); // the autosave's 7 minutes
    ASSERT_EQ(savedatabase(false), 0);
    // Once a save has succeeded, the log is what a reload goes back to, and the caption changes
    // with it.
    EXPECT_EQ(form->mUndo->text(), "Reload from last save");
}

TEST_F(Commands, SamplingGoesOnWhilePreferencesAreOpen) {
    autosavetime = 100;
    windows.set("Editor", "/usr/bin/editor");
    fConfig::openpreferences();
    form->ontimer();
    form->ontimer();
    EXPECT_EQ(windows.samples, 2);
    // The first tick adds the entry and the second credits the same one, so two ticks give 2 and
    // not two entries of 1.
    EXPECT_EQ(tasks[1].taskduration, 2);
    fConfig::instance()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
