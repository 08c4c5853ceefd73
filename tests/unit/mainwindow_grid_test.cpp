// The main window: grid contents and height, scrolling, sort controls, menus,
// keys, suspend, the status lines and the message boxes.
#include "core/away.h"
#include "core/sampling.h"
#include "core/sorting.h"
#include "persistence/save.h"
#include "platform/errors.h"
#include "support/formfixture.h"
#include "windows/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Gathers the regions painted on a widget while it lives.
class PaintWatch : public QObject {
  public:
    PaintWatch(QWidget* widget, QRegion& painted) : painted_(painted) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted_ += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

  private:
    QRegion& painted_;
};

} // namespace

class Grid : public FormTest {
  protected:
    // A full database of twelve entries, the first the oldest.
    void fulldatabase() {
        maxrecords = 12;
        for (int i = 1; i <= maxrecords; ++i)
            addentry("Task " + QString::number(i), int16_t(i), "/usr/bin/prog", {},
                     "2026122210" + QString::number(i).rightJustified(2, '0'));
    }
    // Everything the grid shows: each cell with its marker, the rows'
    // count, the grid's height and scroll, the selection, the status lines.
    QStringList shown() const {
        const QTableWidget* g = form->Grid1;
        QStringList s{QString::number(g->rowCount()), QString::number(g->height()),
                      QString::number(g->verticalScrollBar()->value()),
                      QString::number(g->currentRow()), form->text2->text(),
                      form->tlastsaved->text()};
        for (const QTableWidgetSelectionRange& r : g->selectedRanges())
            s << QString("selected %1-%2").arg(r.topRow()).arg(r.bottomRow());
        for (int row = 0; row < g->rowCount(); ++row)
            for (int c = 0; c < 5; ++c) {
                const QTableWidgetItem* item = g->item(row, c);
                s << (!item ? "<none>" : item->icon().isNull() ? item->text() : item->text() + "+");
            }
        return s;
    }
};

TEST_F(Grid, RowsShowTheEntries) {
    addentry("Letter \"draft\"", 240, "/usr/bin/xterm", "Save As", "202612221045");
    addentry("Command", 0, "DOS application ");
    addentry("<b>not bold</b>", 3, "noslash");
    form->refreshgrid();
    ASSERT_EQ(form->Grid1->rowCount(), 3);
    EXPECT_EQ(cell(1, 0), "/usr/bin\nxterm");
    EXPECT_EQ(cell(1, 1), "Letter \"draft\"");
    EXPECT_EQ(cell(1, 2), "Save As");
    EXPECT_EQ(cell(1, 3), "20261222\n10:45");
    EXPECT_EQ(cell(1, 4), "2 hrs \n1 min ");
    EXPECT_EQ(cell(2, 0), "DOS application\n");
    EXPECT_EQ(cell(3, 0), "noslas\n");
    EXPECT_EQ(cell(3, 1), "<b>not bold</b>");
    EXPECT_EQ(form->Grid1->horizontalHeaderItem(0)->text(), "Application\npath/program");
    EXPECT_EQ(form->text2->text(), "3 tasks in database");
}

TEST_F(Grid, HeightGrowsToTenEntries) {
    form->refreshgrid();
    const int empty = form->Grid1->height();
    int previous = empty;
    for (int n : {1, 2, 3, 10, 11, 30}) {
        while (lastused < n)
            addentry(QString::number(lastused), 2);
        form->refreshgrid();
        QApplication::processEvents();
        const QTableWidget* g = form->Grid1;
        // Up to ten entries show whole without a scroll bar; then the height stays.
        EXPECT_EQ(g->verticalScrollBar()->maximum() > 0, n > 10) << n;
        if (n <= 10) {
            EXPECT_GT(g->height(), previous) << n;
            EXPECT_LE(g->visualItemRect(g->item(n - 1, 1)).bottom(), g->viewport()->height()) << n;
        } else {
            EXPECT_EQ(g->height(), previous) << n;
        }
        previous = g->height();
    }
}

TEST_F(Grid, RebuildClampsTheTopRow) {
    for (int i = 0; i < 30; ++i)
        addentry(QString::number(i + 1), 2);
    form->refreshgrid();
    form->Grid1->verticalScrollBar()->setValue(24); // entry 25 on top
    form->refreshgrid();
    EXPECT_EQ(form->Grid1->verticalScrollBar()->value() + 1, 21);
}

TEST_F(Grid, TimeCellFollowsATick) {
    addentry("Editor", 3);
    form->refreshgrid();
    windows.set("Editor", "/usr/bin/prog");
    takesample();
    EXPECT_EQ(cell(1, 4), "\n2mins ");
}

// A new task in a full database takes the oldest entry's row, else the next
// row: that row is filled and drawn anew, and no other.
TEST_F(Grid, ANewTaskTouchesItsRowAlone) {
    fulldatabase();
    form->refreshgrid();
    QApplication::processEvents(); // the activation's rebuild
    form->Grid1->item(4, 1)->setText("untouched");
    QApplication::processEvents();
    QRegion painted;
    PaintWatch watch(form->Grid1->viewport(), painted);
    windows.set("New A", "/usr/bin/new");
    takesample();
    EXPECT_EQ(cell(1, 0), "/usr/bin\nnew");
    EXPECT_EQ(cell(1, 1), "New A");
    EXPECT_EQ(cell(1, 4), "\n1 min ");
    EXPECT_EQ(cell(5, 1), "untouched");
    QApplication::processEvents();
    const QTableWidget* g = form->Grid1;
    EXPECT_TRUE(painted.contains(g->visualItemRect(g->item(0, 1))));
    EXPECT_FALSE(painted.intersects(g->visualItemRect(g->item(4, 1))));

    // A full rebuild shows the same, the row left alone aside.
    form->Grid1->item(4, 1)->setText("Task 5");
    QStringList incremental = shown();
    form->refreshgrid();
    EXPECT_EQ(shown(), incremental);

    // The next row of a database with room: the grid grows by it.
    freshstate();
    for (const char* title : {"a", "b", "c"})
        addentry(title, 2);
    form->refreshgrid();
    form->Grid1->item(1, 1)->setText("untouched");
    windows.set("New B", "/usr/bin/new");
    takesample();
    EXPECT_EQ(cell(4, 1), "New B");
    EXPECT_EQ(cell(2, 1), "untouched");
    EXPECT_EQ(form->text2->text(), "4 tasks in database");
    form->Grid1->item(1, 1)->setText("b");
    incremental = shown();
    form->refreshgrid();
    EXPECT_EQ(shown(), incremental);
}

// Out of sight the ticks touch no row, new tasks and credits alike (the
// count of rows aside); shown again, the grid is what a full rebuild shows.
TEST_F(Grid, TicksOutOfSightAreDrawnWhenTheWindowIsShown) {
    const std::pair<std::function<void(GridForm&)>, std::function<void(GridForm&)>> ways[] = {
        {[](GridForm& f) { f.showMinimized(); }, [](GridForm& f) { f.showNormal(); }},
        {[](GridForm& f) { f.hide(); }, [](GridForm& f) { f.show(); }},
    };
    for (const auto& [putaway, showagain] : ways) {
        freshstate();
        fulldatabase();
        lastused = 11;
        form->refreshgrid();
        putaway(*form);
        const QStringList before = shown();
        for (const char* title : {"Task 3", "New A", "New B", "New A", "Task 2", "New C"}) {
            windows.set(title, "/usr/bin/prog");
            takesample();
        }
        EXPECT_EQ(lastused, 12);
        EXPECT_EQ(form->Grid1->rowCount(), 12) << "a selection made meanwhile finds its row";
        EXPECT_EQ(cell(1, 1), "Task 1");
        EXPECT_EQ(cell(12, 1), "<none>");
        showagain(*form);
        const QStringList drawn = shown();
        EXPECT_NE(drawn, before);
        EXPECT_EQ(cell(12, 1), "New A");
        EXPECT_EQ(cell(1, 1), "New B");
        EXPECT_EQ(cell(3, 4), "\n2mins ");
        form->refreshgrid();
        EXPECT_EQ(shown(), drawn);
    }
}

TEST_F(Grid, ChoosingAnOrderSortsAtOnce) {
    addentry("b", 9);
    addentry("a", 1);
    form->refreshgrid();
    form->cSortOrder->setCurrentIndex(0); // Shortest
    EXPECT_EQ(sortorder, "S");
    EXPECT_EQ(tasks[1].tasktitle, "a");
    EXPECT_EQ(form->sortmessage->text(), "Sorted");
    EXPECT_FALSE(form->bSort->isEnabled());
    windows.set("b", "/usr/bin/prog");
    takesample();
    EXPECT_EQ(form->sortmessage->text(), "Semi-sorted");
    EXPECT_TRUE(form->bSort->isEnabled());
    form->bSort->click();
    EXPECT_EQ(form->sortmessage->text(), "Sorted");
}

TEST_F(Grid, AnUnknownOrderSelectsNothing) {
    sortorder = "Q";
    form->fillsortchoices(sortindex());
    EXPECT_EQ(form->cSortOrder->currentIndex(), -1);
    EXPECT_EQ(form->cSortOrder->count(), 6);
    EXPECT_EQ(form->cSortOrder->itemText(5), "Task title");
}

TEST_F(Grid, TaskMenuEnabling) {
    struct Case {
        int entries, slotsused;
        bool del, exclude, consolidate;
    } cases[] = {
        {0, 0, false, false, false}, {1, 0, true, true, false},  {1, 10, true, true, false},
        {2, 0, true, true, true},    {2, 10, true, false, true},
    };
    for (const Case& c : cases) {
        lastused = 0;
        for (int i = 0; i < c.entries; ++i)
            addentry(QString::number(i), 2);
        for (int k = 1; k <= exclusioncount; ++k)
            exclusions[k] = k <= c.slotsused ? "/x" : "";
        emit form->mTasks->aboutToShow();
        EXPECT_EQ(form->mDeltask->isEnabled(), c.del) << c.entries << c.slotsused;
        EXPECT_EQ(form->mExclude->isEnabled(), c.exclude) << c.entries << c.slotsused;
        EXPECT_EQ(form->mConsolidate->menuAction()->isEnabled(), c.consolidate);
    }
    EXPECT_EQ(form->mExclude->text(), "Exclude this task");
    EXPECT_FALSE(form->mUndo->isEnabled());
}

TEST_F(Grid, SaveIsOfferedOnlyWithChanges) {
    emit form->mFile->aboutToShow();
    EXPECT_FALSE(form->mSave->isEnabled());
    dbchanged = true;
    pendingmode = MergeByHand;
    emit form->mFile->aboutToShow();
    EXPECT_TRUE(form->mSave->isEnabled());
    EXPECT_EQ(pendingmode, 0);
}

TEST_F(Grid, DeleteKeys) {
    expertmode = 1;
    for (const char* t : {"a", "b", "c"})
        addentry(t, 20, QString("/bin/") + t);
    form->refreshgrid();
    currentrow = 1;
    QTest::keyClick(form->Grid1, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(lastused, 2);
    EXPECT_EQ(exclusions[1], "");
    currentrow = 1;
    QTest::keyClick(form->Grid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(exclusions[1], "/bin/b");
    EXPECT_EQ(lastused, 1);
}

TEST_F(Grid, EnterMinimises) {
    form->Grid1->setFocus();
    QTest::keyClick(form->Grid1, Qt::Key_Return);
    EXPECT_TRUE(form->isMinimized());
}

TEST_F(Grid, SuspendAndWakeUp) {
    addentry("Editor", 3);
    for (int round = 0; round < 2; ++round) {
        form->togglesuspend();
        EXPECT_TRUE(form->suspended());
        EXPECT_EQ(form->msuspend->text(), "&Wake up");
        EXPECT_EQ(form->bSuspend->text(), "&Wake up");
        EXPECT_EQ(form->interval(), 500);
        EXPECT_FALSE(form->popen->isVisible());
        EXPECT_TRUE(form->pclosed->isVisible());
        windows.set("Editor", "/usr/bin/prog");
        form->timertick(); // blinks, samples nothing
        EXPECT_FALSE(form->pclosed->isVisible());
        EXPECT_EQ(windows.samples, 0);
        EXPECT_EQ(tasks[1].taskduration, 3);
        form->togglesuspend();
        EXPECT_EQ(form->msuspend->text(), "S&uspend");
        EXPECT_EQ(form->interval(), 30000);
        EXPECT_TRUE(form->popen->isVisible());
        EXPECT_FALSE(form->pclosed->isVisible());
    }
}

TEST_F(Grid, BlinkWhileMinimisedSwapsTheIconForABlankOne) {
    // What the task bar and the tray draw: an empty icon would let the
    // window system fall back to the application's, the closed picture.
    const auto picture = [this] { return form->windowIcon().pixmap(32, 32).toImage(); };
    const auto blank = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0) return false;
        return !image.isNull();
    };
    form->togglesuspend();
    form->showMinimized();
    const QImage closed = picture();
    EXPECT_FALSE(blank(closed));
    form->timertick();
    EXPECT_TRUE(blank(picture()));
    form->timertick();
    EXPECT_EQ(picture(), closed);
}

TEST_F(Grid, TheBlinkShowsTwoPicturesDrawnOnce) {
    // Drawn at the sizes the window system takes: no SVG is drawn at a blink.
    for (const QIcon& icon : {form->closedicon, form->blankicon})
        EXPECT_FALSE(icon.availableSizes().isEmpty());
    form->togglesuspend();
    form->showMinimized();
    QSet<qint64> shown;
    for (int blink = 0; blink < 6; ++blink) {
        form->timertick();
        shown << form->windowIcon().cacheKey();
    }
    EXPECT_EQ(shown, (QSet<qint64>{form->closedicon.cacheKey(), form->blankicon.cacheKey()}));
}

TEST_F(Grid, MinimisedTicksDrawNothingAndTheRestoreShowsAll) {
    autosavetime = 100;
    lastsavemono = logsavemono = clock.monotonic();
    addentry("Editor", 3);
    form->refreshgrid();
    const QString time = cell(1, 4), status = form->tlastsaved->text();
    form->showMinimized();
    windows.set("Editor", "/usr/bin/prog");
    for (int tick = 0; tick < 4; ++tick) {
        clock.advance(30);
        takesample();
    }
    EXPECT_EQ(tasks[1].taskduration, 7);
    EXPECT_EQ(cell(1, 4), time);
    EXPECT_EQ(form->tlastsaved->text(), status);
    EXPECT_TRUE(form->mSave->isEnabled()) << "Ctrl+S knows there is something to save";
    form->showNormal();
    EXPECT_EQ(cell(1, 4), "\n4mins ");
    EXPECT_EQ(form->tlastsaved->text(), "Zarn started 2 minutes ago");
}

TEST_F(Grid, MessageBoxesHoldTheirTitles) {
    form->messagehook = nullptr; // the real box
    for (const QString title : {"Zarn Database Management", "Database Consolidation", "Zarn"}) {
        SCOPED_TRACE(title.toStdString());
        int width = 0;
        QFont font;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            width = box->width();
            font = box->font();
            box->close();
        });
        form->message("Delete\r\n\r\nfrom Zarn log?", title, Buttons::YesNo, Icon::Question);
        // A title bar sets it in bold beside its icon and three buttons, each
        // about as wide as a line is high.
        font.setBold(true);
        const QFontMetrics bar(font);
        EXPECT_GE(width, bar.horizontalAdvance(title) + 4 * bar.height());
    }
}

TEST_F(Grid, StatusLines) {
    logsavemono = clock.monotonic();
    struct Case {
        double after;
        bool saved;
        const char* text;
    } cases[] = {{0, false, "Zarn started 0 minutes ago"},
                 {61, false, "Zarn started 1 minute ago"},
                 {125, true, "Log last saved 3 minutes ago"}};
    for (const Case& c : cases) {
        clock.advance(c.after);
        logsaved = c.saved;
        form->updatestatus();
        EXPECT_EQ(form->tlastsaved->text(), c.text);
    }
    logsavemono = clock.monotonic() + 500; // a clock that went back shows no negative count
    form->updatestatus();
    EXPECT_EQ(form->tlastsaved->text(), "Log last saved 0 minutes ago");
    addentry("one", 2);
    form->updatestatus();
    EXPECT_EQ(form->text2->text(), "1 task in database");
    // What the session loses takes the count's place while it lasts, the
    // whole story in its tooltip.
    windows.shortfalltext = "Bus name taken: no native windows";
    windows.statustext = "KWin: another program holds Zarn's name";
    form->updatestatus();
    EXPECT_EQ(form->text2->text(), windows.shortfalltext);
    EXPECT_EQ(form->text2->toolTip(), windows.statustext);
    windows.shortfalltext.clear();
    form->updatestatus();
    EXPECT_EQ(form->text2->text(), "1 task in database");
    EXPECT_EQ(form->text2->toolTip(), "");
}

// The status line tells what the saves did to the log: an autosave does not
// write it, a save that cannot says why, and the count goes on from the last
// save that wrote it.
TEST_F(Grid, StatusLineTellsWhatTheSavesDidToTheLog) {
    logsavemono = clock.monotonic();
    logsavedat = clock.now();
    const QString here = logfilepath, medium = "/media/zarn-test-medium-out/logs/";
    const QString failed =
        "Zarn could not write the log file " + medium + "zarn.log: drive not available.\n";
    newautosavefile();
    addentry("Doc", 30);
    const auto autosave = [] {
        dbchanged = true;
        EXPECT_EQ(savedatabase(true), 0);
    };
    const auto savein = [](const QString& folder, int result) {
        return [folder, result] {
            logfilepath = folder;
            dbchanged = true;
            EXPECT_EQ(savedatabase(false), result);
        };
    };
    struct Step {
        const char* name;
        double after; // seconds since the step before
        std::function<void()> run;
        QString line, tooltip;
    } steps[] = {
        {"an autosave", 61, autosave, "Zarn started 1 minute ago", ""},
        {"the log's medium is out", 60, savein(medium, DriveNotAvailable),
         "Log not saved: drive not available",
         failed + "It has not been saved since Zarn started at 10:45."},
        {"the medium is back", 60, savein(here, 0), "Log last saved 0 minutes ago", ""},
        {"out again", 180, savein(medium, DriveNotAvailable), "Log not saved: drive not available",
         failed + "It was last saved at 10:48."},
        {"an autosave meanwhile", 60, autosave, "Log not saved: drive not available",
         failed + "It was last saved at 10:48."},
        {"minutes later", 120, [this] { form->updatestatus(); },
         "Log not saved: drive not available", failed + "It was last saved at 10:48."},
        {"the next day", 86400, [this] { form->updatestatus(); },
         "Log not saved: drive not available", failed + "It was last saved at 20261222 10:48."},
        {"back again", 0, savein(here, 0), "Log last saved 0 minutes ago", ""},
        {"an autosave after it", 150, autosave, "Log last saved 2 minutes ago", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clock.advance(step.after);
        step.run();
        EXPECT_EQ(form->tlastsaved->text(), step.line);
        EXPECT_EQ(form->tlastsaved->toolTip(), step.tooltip);
    }
    EXPECT_EQ(boxes.size(), 2) << "each failed save said so";

    // A reason longer than the line ends it short; the tooltip has it all.
    logfailure = {here + "zarn.log", "it is a symbolic link that is in a folder that others "
                                     "can write; Zarn follows only a link of your own"};
    form->updatestatus();
    const QString line = form->tlastsaved->text();
    EXPECT_TRUE(line.startsWith("Log not saved: it is") && line.endsWith(QChar(0x2026)))
        << line.toStdString();
    EXPECT_LE(form->tlastsaved->fontMetrics().horizontalAdvance(line), form->tlastsaved->width());
    EXPECT_TRUE(form->tlastsaved->toolTip().contains(logfailure.reason));
}

// A lock shows at once in the status line; the ticks of a user who left go
// back from the time cell as the rule takes them.
TEST_F(Grid, AwayShowsInTheStatusLineAndTheTimeCellFollows) {
    watchabsence();
    awaysettingschanged();
    logsavemono = clock.monotonic();
    const auto timecell = [](int ticks) {
        return formatduration(ticks, DurationStyle::Grid).replace("\r\n", "\n");
    };
    windows.set("Editor", "/usr/bin/editor");
    clock.advance(30);
    const double left = clock.monotonic();
    absence.input(left);
    takesample();
    for (int i = 0; i < 8; ++i) {
        clock.advance(30);
        absence.idlesince(left);
        takesample();
    }
    EXPECT_EQ(cell(1, 4), timecell(9));
    clock.advance(60);
    takesample();
    EXPECT_EQ(cell(1, 4), timecell(1));
    EXPECT_EQ(form->tlastsaved->text(), "Away since 10:45");

    absence.input(clock.monotonic());
    EXPECT_EQ(form->tlastsaved->text(), "Zarn started 5 minutes ago");
    clock.advance(120);
    absence.set(Presence{.lastinput = clock.monotonic() - 1, .locked = true});
    EXPECT_EQ(form->tlastsaved->text(), "Away since 10:52");
    absence.input(clock.monotonic());
    EXPECT_EQ(form->tlastsaved->text(), "Zarn started 7 minutes ago");
}
