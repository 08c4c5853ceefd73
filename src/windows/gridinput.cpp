/*
 * Turns mouse and key events on the grid into a selection, the popup menu, a deletion or
 * exclusion, or the merge of two tasks. A merge runs through the shared pendingmode:
 * consolidatebyhand or a Ctrl press sets the mode and the source, a later button release names the
 * target, and consolidatepair asks, adds up the time and ends the mode. Entries count from 1 while
 * table rows count from 0, so 0 stands for no entry.
 */
#include "windows/gridinput.h"

#include "core/services.h"
#include "core/state.h"
#include "core/taskdb.h"
#include "core/view.h"
#include "persistence/history.h"
#include "persistence/undo.h"
#include "windows/commands.h"
#include "windows/gridform.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace {

const QString crlf = "\r\n";

} // namespace

// ---- the merge by hand

void consolidatebyhand() {
    if (!isentry(sourcerow)) return;
    // Any answer but Ok takes the mode back; the source is marked only after Ok, so a cancel
    // leaves no marker behind.
    pendingmode = MergeByHand;
    if (svc.view->message(QCoreApplication::translate("GridInput", "Time for:") + crlf +
                              description(sourcerow) + crlf +
                              QCoreApplication::translate(
                                  "GridInput", "will be added to the next entry you click on"),
                          QCoreApplication::translate("GridInput", "Database Consolidation"),
                          Buttons::OkCancel, Icon::Exclamation) != Answer::Ok) {
        pendingmode = NothingPending;
        return;
    }
    marksource(sourcerow);
}

// Past the first check every path ends with NothingPending, whether the merge was done, declined
// or called off. For a drag clickedrow is ignored, so targetrow must be set before the call.
void consolidatepair(int clickedrow) {
    if (pendingmode == NothingPending) return;
    if (pendingmode == MergeByHand) targetrow = clickedrow;
    // The heading row or space without an entry is no target: the merge is
    // called off, so no time goes to an empty record or is lost with it.
    if (!isentry(targetrow) || !isentry(sourcerow)) {
        clearmarker(sourcerow);
        svc.view->setdragpointer(false);
        pendingmode = NothingPending;
        return;
    }
    if (pendingmode == MergeByHand) marktarget(targetrow);
    if (sourcerow != targetrow) {
        // Expert mode skips the question and merges at once.
        const bool ok =
            expertmode || svc.view->message(QCoreApplication::translate("GridInput", "Add") + crlf +
                                                description(sourcerow) + crlf +
                                                QCoreApplication::translate("GridInput", "to") +
                                                crlf + description(targetrow),
                                            "Zarn", Buttons::OkCancel, Icon::None) == Answer::Ok;
        // Cleared on either answer, and before the removal, while both numbers still name the rows
        // that were marked.
        clearmarker(sourcerow);
        clearmarker(targetrow);
        svc.view->setdragpointer(false);
        if (ok) {
            // Has to come before the target's time changes, or the copy would hold the sum.
            saveundocopy(UndoConsolidate);
            tasks[targetrow].taskduration =
                addticks(tasks[targetrow].taskduration, tasks[sourcerow].taskduration);
            const int source = sourcerow;
            // The source's history is taken over while its record still exists.
            mergehistory(tasks[source], tasks[targetrow]);
            pendingmode = NothingPending;
            removetask(source);
            svc.view->refreshgrid();
        }
    } else {
        // A plain Ctrl click, pressed and released on one row, also ends here, so a drag gets no
        // message.
        if (pendingmode == MergeByHand)
            svc.view->message(
                QCoreApplication::translate("GridInput", "Can't Consolidate an entry with itself"),
                QCoreApplication::translate("GridInput", "Database Consolidation"), Buttons::Ok,
                Icon::Exclamation);
        clearmarker(targetrow);
    }
    pendingmode = NothingPending;
}

void marksource(int row) {
    svc.view->setmarker(row, View::SourceMarker);
}
void marktarget(int row) {
    svc.view->setmarker(row, View::DropMarker);
}
// The check lets consolidatepair call this even when the source is no entry.
void clearmarker(int row) {
    if (isentry(row)) svc.view->setmarker(row, View::NoMarker);
}

// ---- the grid's mouse and keys

int GridForm::entryat(const QPoint& pos) const {
    // Below the last row rowAt gives -1, which becomes 0; table row 2 is entry 3.
    const int row = Grid1->rowAt(pos.y());
    return row < 0 ? 0 : row + 1;
}

void GridForm::selectrow(int entry) {
    // While this is set currentcellchanged returns at once, so moving the current cell here cannot
    // start a second selection.
    selecting_ = true;
    Grid1->clearSelection();
    if (isentry(entry)) {
        // While a merge is pending the marker cell stays unhighlighted.
        const int first = pendingmode == NothingPending ? 0 : 1;
        // NoUpdate moves only the current cell; the highlight comes from the range set next. Entry
        // 0 leaves the grid with nothing selected.
        Grid1->setCurrentCell(entry - 1, first, QItemSelectionModel::NoUpdate);
        Grid1->setRangeSelected(QTableWidgetSelectionRange(entry - 1, first, entry - 1, 4), true);
    }
    selecting_ = false;
}

void GridForm::currentcellchanged(int row) {
    // The keyboard moves the selection: the commands act on what it shows.
    if (selecting_) return;
    currentrow = row + 1;
    selectrow(currentrow);
}

bool GridForm::gridmouse(QObject* watched, QEvent* event) {
    const bool header =
        watched == Grid1->horizontalHeader() || watched == Grid1->horizontalHeader()->viewport();
    if (!header && watched != Grid1->viewport()) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    const int row = header ? 0 : entryat(pos);
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        // A drag needs Ctrl alone and at least two entries, since one entry has no partner to
        // merge with.
        if (mouse->modifiers() == Qt::ControlModifier && lastused > 1 && isentry(row)) {
            setdragpointer(true);
            marksource(row);
            pendingmode = MergeByDrag;
        } else if (pendingmode != MergeByDrag) {
            setdragpointer(false);
        }
        currentrow = row;
        // A merge by hand keeps the source chosen from the menu; otherwise the pressed row becomes
        // it, also for a drag begun just above.
        if (pendingmode != MergeByHand) sourcerow = currentrow;
        selectrow(row);
    } else if (type == QEvent::MouseMove) {
        if (mouse->buttons() == Qt::NoButton) return true;
        currentrow = row;
        selectrow(row);
    } else {
        // Released outside the grid's rows (over the status lines, say): no entry.
        const int target = header || Grid1->viewport()->rect().contains(pos) ? row : -1;
        // A merge by hand takes the next left click; the right button is the popup's.
        if (pendingmode == MergeByDrag ||
            (pendingmode == MergeByHand && mouse->button() == Qt::LeftButton)) {
            if (isentry(target)) currentrow = target; // the merge's survivor
            command([target] {
                // Outside the grid -1 becomes 0, which is no entry, so consolidatepair calls the
                // merge off.
                targetrow = std::max(target, 0);
                if (pendingmode == MergeByDrag && isentry(targetrow)) marktarget(targetrow);
                consolidatepair(targetrow);
            });
        } else if (pendingmode == NothingPending && mouse->button() == Qt::RightButton &&
                   target >= 0) {
            // Below the last row the last entry is meant; the heading row is no entry.
            const int entry = header ? 0 : target == 0 ? lastused : target;
            // With lastused at 5, a release in the blank space below the rows opens the menu for
            // entry 5, one on the heading for 0.
            popupat(entry, mouse->globalPosition().toPoint());
        }
    }
    return true;
}

void GridForm::popupat(int entry, const QPoint& globalpos) {
    currentrow = sourcerow = entry;
    selectrow(entry);
    // Must precede exec, which does not return until the menu closes; the items are enabled for
    // the entry just selected.
    updatemenus();
    mTasks->exec(globalpos);
}

bool GridForm::gridkey(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        bContinue->click();
        return true;
    }
    if (event->key() != Qt::Key_Delete) return false;
    // A pending merge is dropped first, as sourcerow might name a different task after the
    // removal.
    pendingmode = NothingPending;
    // The keypad flag is masked out, so Ctrl with the keypad's Delete excludes too; other
    // combinations delete.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)
        command([] { excludetask(); });
    else
        command([] { deletetask(); });
    return true;
}
