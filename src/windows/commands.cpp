/*
 * Deletes, excludes and merges entries of tasks, which fill the rows 1 to lastused without gaps.
 * The commands for a single entry start from currentrow and do nothing if it is no entry. Rows go
 * through removetask(), which moves the later ones down by one, so loops that remove several work
 * from the highest row to the lowest. Meanwhile they hold pendingmode at RemovingMany, which puts
 * off the redrawing until they are done.
 */
#include "windows/commands.h"

#include "core/services.h"
#include "core/sorting.h"
#include "core/state.h"
#include "core/taskdb.h"
#include "core/view.h"
#include "persistence/history.h"
#include "persistence/save.h"
#include "persistence/undo.h"
#include "platform/sound.h"
#include "settings/settings.h"
#include "windows/preferences.h"

#include <QCoreApplication>

namespace {

const QString crlf = "\r\n";

bool ask(const QString& text, const QString& title) {
    return svc.view->message(text, title, Buttons::YesNo, Icon::Question) == Answer::Yes;
}

void tell(const QString& text) {
    svc.view->message(text, "Zarn", Buttons::Ok, Icon::None);
}

// Slots count from 1, which leaves 0 to say that all are taken.
int freeslot() {
    for (int k = 1; k <= exclusioncount; ++k)
        if (exclusions[k].isEmpty()) return k;
    return 0;
}

// A number as the program's messages write it: a blank before it unless negative.
QString signednumber(int n) {
    // 5 becomes " 5" and -5 stays "-5", so a message puts its %1 right after the word before it.
    return n < 0 ? QString::number(n) : " " + QString::number(n);
}

} // namespace

QString description(int k) {
    return tasks[k].taskexe + crlf + tasks[k].tasktitle + crlf + tasks[k].taskchild;
}

// False for row 0, and for every row while lastused is 0.
bool isentry(int row) {
    return row >= 1 && row <= lastused;
}

int entrynow(const taskrecord& entry, int was) {
    // Its program, titles and start tell it: a merge changes only its time.
    const auto same = [&entry](int k) {
        const taskrecord& t = tasks[k];
        return t.taskexe == entry.taskexe && t.tasktitle == entry.tasktitle &&
               t.taskchild == entry.taskchild && t.startcode == entry.startcode;
    };
    // A blank record means that no entry was picked, so there is none to look for.
    if (entry == blankrec) return 0;
    // The old row is tried first, because two entries may agree in all four fields and the one
    // still in place should win. An entry from row 5 is found in row 4 once row 2 has been
    // removed.
    if (isentry(was) && same(was)) return was;
    for (int k = 1; k <= lastused; ++k)
        if (same(k)) return k;
    return 0;
}

// n must be a row in use; the callers see to that. Removing 3 of 5 moves row 4 to 3 and 5 to 4,
// blanks row 5 and leaves lastused at 4.
void removetask(int n) {
    for (int k = n; k < lastused; ++k)
        tasks[k] = tasks[k + 1];
    tasks[lastused] = blankrec;
    --lastused;
    dbchanged = true;
    // While a command removes many rows, redrawing is left to that command.
    if (pendingmode == NothingPending) svc.view->refreshgrid();
}

void deletetask() {
    // Calls off a merge waiting for its target, whose row numbers the removal could shift.
    pendingmode = NothingPending;
    if (!isentry(currentrow)) return;
    saveundocopy(UndoDeletion);
    if (!expertmode && !ask(QCoreApplication::translate("Commands", "Delete") + crlf + crlf +
                                description(currentrow) + crlf + crlf +
                                QCoreApplication::translate("Commands", "from Zarn log?"),
                            QCoreApplication::translate("Commands", "Zarn Database Management")))
        return;
    removetask(currentrow);
    svc.view->refreshgrid();
}

void excludetask() {
    if (!isentry(currentrow)) return;
    // A copy, since the removals below put other entries into this row.
    const QString name = tasks[currentrow].taskexe;
    if (isexcluded(name)) {
        tell(QCoreApplication::translate("Commands", "%1 is already on Exclusions list").arg(name));
        return;
    }
    saveexclusionundocopy(UndoExclusion);
    svc.sound->beep();
    if (!expertmode && !ask(QCoreApplication::translate("Commands", "Exclude tasks done using") +
                                crlf + crlf + name + crlf + crlf +
                                QCoreApplication::translate("Commands", "from Zarn monitoring?"),
                            QCoreApplication::translate("Commands", "Zarn Configuration")))
        return;
    const int slot = freeslot();
    if (slot == 0) {
        tell(QCoreApplication::translate("Commands",
                                         "Maximum number of exclusions already in operation"));
        return;
    }
    exclusions[slot] = name;
    savesettings();
    fConfig::exclusionschanged();
    // The exclusion already stands at this point; a No only keeps the entries recorded so far.
    if (!expertmode &&
        !ask(name + crlf + crlf +
                 QCoreApplication::translate("Commands", "Remove Excluded tasks from database"),
             QCoreApplication::translate("Commands", "Zarn Exclusion")))
        return;
    saveundocopy(UndoExclusionAndDeletion);
    svc.view->setgridvisible(false);
    pendingmode = RemovingMany;
    // Downwards, because a removal shifts only rows already visited. Upwards, with matches in rows
    // 2 and 3, removing 2 would move the other into row 2 and the loop would pass it by.
    for (int k = lastused; k >= 1; --k)
        if (tasks[k].taskexe == name) removetask(k);
    svc.view->setgridvisible(true);
    svc.view->refreshgrid();
    pendingmode = NothingPending;
    svc.view->updatestatus();
}

void consolidatebytype(char kind) {
    if (!isentry(currentrow)) return;
    // Any kind but 'T' compares the application. Upper case on both sides makes the comparison
    // ignore case.
    auto field = [kind](int k) {
        return (kind == 'T' ? tasks[k].tasktitle : tasks[k].taskexe).toUpper();
    };
    const QString key = field(currentrow);
    int total = tasks[currentrow].taskduration;
    QList<int> matches;
    // Collects the rows from highest to lowest, so that each number noted still holds when its
    // turn to be removed comes.
    for (int j = lastused; j >= 1; --j) {
        if (j != currentrow && field(j) == key) {
            total += tasks[j].taskduration;
            matches << j;
        }
    }
    int survivor = currentrow;
    if (!matches.isEmpty()) {
        saveundocopy(kind == 'T' ? UndoConsolidateByTitle : UndoConsolidateByApplication);
        pendingmode = RemovingMany;
        for (int j : matches) {
            // The history is merged first, as removetask() overwrites row j.
            mergehistory(tasks[j], tasks[survivor]);
            removetask(j);
            // A removal below the survivor moves it down. With the survivor in row 4 and matches
            // in 6 and 2, removing 6 leaves it at 4 and removing 2 takes it to 3.
            if (j < survivor) --survivor;
        }
        pendingmode = NothingPending;
        svc.view->refreshgrid();
    }
    tasks[survivor].taskduration = addticks(0, total);
    if (timeorder()) setsortstate(SemiSorted);
    dbchanged = true;
    svc.view->refreshgrid();
}

void compactdatabase() {
    // Asked in expert mode too, unlike the questions of deletetask() and excludetask().
    if (svc.view->message(
            QCoreApplication::translate("Commands", "Remove tasks of duration less than%1 minutes?")
                .arg(signednumber(mintime)),
            "Zarn", Buttons::YesNo, Icon::None) != Answer::Yes)
        return;
    saveundocopy(UndoCompact);
    pendingmode = NothingPending;
    // Reloading after a failed save would drop what only memory holds.
    if (savedatabase(false) != 0) return;
    reloaddatabase();
    if (timeorder()) setsortstate(SemiSorted);
}
