#include "mainwindow/commands.h"

#include "config/preferences.h"
#include "config/settings.h"
#include "core/services.h"
#include "core/sorting.h"
#include "core/state.h"
#include "core/taskdb.h"
#include "core/view.h"
#include "persistence/history.h"
#include "persistence/save.h"
#include "persistence/undo.h"
#include "platform/sound.h"

namespace {

const QString crlf = "\r\n";

QString description(int k) {
    return tasks[k].taskexe + crlf + tasks[k].tasktitle + crlf + tasks[k].taskchild;
}

bool ask(const QString& text, const QString& title) {
    return svc.view->message(text, title, Buttons::YesNo, Icon::Question) == Answer::Yes;
}

void tell(const QString& text, Icon icon = Icon::None, const QString& title = "Zarn") {
    svc.view->message(text, title, Buttons::Ok, icon);
}

bool timeorder() {
    return sortorder == "S" || sortorder == "L";
}

int freeslot() {
    for (int k = 1; k <= exclusioncount; ++k)
        if (exclusions[k].isEmpty()) return k;
    return 0;
}

// A number as the program's messages write it: a blank before it unless negative.
QString signednumber(int n) {
    return n < 0 ? QString::number(n) : " " + QString::number(n);
}

} // namespace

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
    if (entry == blankrec) return 0;
    if (isentry(was) && same(was)) return was;
    for (int k = 1; k <= lastused; ++k)
        if (same(k)) return k;
    return 0;
}

void removetask(int n) {
    for (int k = n; k < lastused; ++k)
        tasks[k] = tasks[k + 1];
    tasks[lastused] = blankrec;
    --lastused;
    rebuildagekeys();
    dbchanged = true;
    if (pendingmode == 0) svc.view->refreshgrid();
}

void deletetask() {
    pendingmode = 0;
    if (!isentry(currentrow)) return;
    saveundocopy(1);
    if (!expertmode &&
        !ask("Delete" + crlf + crlf + description(currentrow) + crlf + crlf + "from Zarn log?",
             "Zarn Database Management"))
        return;
    removetask(currentrow);
    svc.view->refreshgrid();
}

void excludetask() {
    if (!isentry(currentrow)) return;
    const QString name = tasks[currentrow].taskexe;
    if (isexcluded(name)) {
        tell(name + " is already on Exclusions list");
        return;
    }
    saveexclusionundocopy(2);
    svc.sound->beep();
    if (!expertmode && !ask("Exclude tasks done using" + crlf + crlf + name + crlf + crlf +
                                "from Zarn monitoring?",
                            "Zarn Configuration"))
        return;
    const int slot = freeslot();
    if (slot == 0) {
        tell("Maximum number of exclusions already in operation");
        return;
    }
    exclusions[slot] = name;
    savesettings();
    fConfig::exclusionschanged();
    if (!expertmode &&
        !ask(name + crlf + crlf + "Remove Excluded tasks from database", "Zarn Exclusion"))
        return;
    saveundocopy(3);
    svc.view->setgridvisible(false);
    pendingmode = 1;
    for (int k = lastused; k >= 1; --k)
        if (tasks[k].taskexe == name) removetask(k);
    svc.view->setgridvisible(true);
    svc.view->refreshgrid();
    pendingmode = 0;
    svc.view->updatestatus();
}

void consolidatebyhand() {
    if (!isentry(sourcerow)) return;
    pendingmode = 1;
    if (svc.view->message("Time for:" + crlf + description(sourcerow) + crlf +
                              "will be added to the next entry you click on",
                          "Database Consolidation", Buttons::OkCancel,
                          Icon::Exclamation) != Answer::Ok) {
        pendingmode = 0;
        return;
    }
    marksource(sourcerow);
}

void consolidatepair(int clickedrow) {
    if (pendingmode == 0) return;
    if (pendingmode == 1) targetrow = clickedrow;
    // The heading row or space without an entry is no target: the merge is
    // called off, so no time goes to an empty record or is lost with it.
    if (!isentry(targetrow) || !isentry(sourcerow)) {
        clearmarker(sourcerow);
        svc.view->setdragpointer(false);
        pendingmode = 0;
        return;
    }
    if (pendingmode == 1) marktarget(targetrow);
    if (sourcerow != targetrow) {
        const bool ok =
            expertmode || svc.view->message("Add" + crlf + description(sourcerow) + crlf + "to" +
                                                crlf + description(targetrow),
                                            "Zarn", Buttons::OkCancel, Icon::None) == Answer::Ok;
        clearmarker(sourcerow);
        clearmarker(targetrow);
        svc.view->setdragpointer(false);
        if (ok) {
            saveundocopy(5);
            tasks[targetrow].taskduration =
                addticks(tasks[targetrow].taskduration, tasks[sourcerow].taskduration);
            const int source = sourcerow;
            mergehistory(tasks[source], tasks[targetrow]);
            pendingmode = 0;
            removetask(source);
            svc.view->refreshgrid();
        }
    } else {
        if (pendingmode == 1)
            tell("Can't Consolidate an entry with itself", Icon::Exclamation,
                 "Database Consolidation");
        clearmarker(targetrow);
    }
    pendingmode = 0;
}

void consolidatebytype(char kind) {
    if (!isentry(currentrow)) return;
    auto field = [kind](int k) {
        return (kind == 'T' ? tasks[k].tasktitle : tasks[k].taskexe).toUpper();
    };
    const QString key = field(currentrow);
    int total = tasks[currentrow].taskduration;
    QList<int> matches;
    for (int j = lastused; j >= 1; --j) {
        if (j != currentrow && field(j) == key) {
            total += tasks[j].taskduration;
            matches << j;
        }
    }
    int survivor = currentrow;
    if (!matches.isEmpty()) {
        saveundocopy(kind == 'T' ? 6 : 7);
        pendingmode = 9;
        for (int j : matches) {
            mergehistory(tasks[j], tasks[survivor]);
            removetask(j);
            if (j < survivor) --survivor;
        }
        pendingmode = 0;
        svc.view->refreshgrid();
    }
    tasks[survivor].taskduration = addticks(0, total);
    if (timeorder()) setsortstate(1);
    dbchanged = true;
    svc.view->refreshgrid();
}

void compactdatabase() {
    if (svc.view->message("Remove tasks of duration less than" + signednumber(mintime) +
                              " minutes?",
                          "Zarn", Buttons::YesNo, Icon::None) != Answer::Yes)
        return;
    saveundocopy(4);
    pendingmode = 0;
    // Reloading after a failed save would drop what only memory holds.
    if (savedatabase(false) != 0) return;
    reloaddatabase();
    if (timeorder()) setsortstate(1);
}

void marksource(int row) {
    svc.view->setmarker(row, View::SourceMarker);
}
void marktarget(int row) {
    svc.view->setmarker(row, View::DropMarker);
}
void clearmarker(int row) {
    if (isentry(row)) svc.view->setmarker(row, View::NoMarker);
}
