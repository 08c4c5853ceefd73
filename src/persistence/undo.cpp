#include "persistence/undo.h"

#include "config/settings.h"
#include "core/services.h"
#include "core/sorting.h"
#include "core/state.h"
#include "core/view.h"
#include "persistence/history.h"
#include "persistence/logfile.h"

namespace {

// The resting offer reads the autosave file while the database came from it
// and no save to the log followed; the log file otherwise.
QString restingsource() {
    return recovered ? "autosave" : "save";
}

} // namespace

QString undocaption(int kind) {
    switch (kind) {
    case 1: return "Undo task deletion";
    case 2: return "Undo task exclusion";
    case 3: return "Undo task exclusion and deletion";
    case 4: return "Undo Compact database";
    case 5: return "Undo Consolidate operation";
    case 6: return "Undo Consolidate by task title";
    case 7: return "Undo Consolidate by Application";
    default: return "Reload from last " + restingsource();
    }
}

QString undoquestion(int kind) {
    if (kind == 5) return "Undo Consolidation operation?";
    return undocaption(kind) + "?";
}

void setundokind(int kind) {
    undokind = kind;
    if (kind == 0) loadfromautosave = false;
    svc.view->setundo(undocaption(kind), undoenabled);
}

void enableundo() {
    undoenabled = true;
    svc.view->setundo(undocaption(undokind), true);
}

void saveundocopy(int kind) {
    for (int i = 1; i <= lastused; ++i)
        undotasks[i] = tasks[i];
    setundokind(kind);
    undocount = lastused;
    keephistoryundo(kind);
    enableundo();
}

void saveexclusionundocopy(int kind) {
    undoexclusions = exclusions;
    setundokind(kind);
    enableundo();
}

void restoreundocopy() {
    lastused = undocount;
    for (int i = 1; i <= lastused; ++i)
        tasks[i] = undotasks[i];
    setundokind(0);
}

void restoreexclusions() {
    exclusions = undoexclusions;
    // Otherwise the exclusion the user took back returns at the next start.
    saveexclusions();
    setundokind(0);
}

void undocommand() {
    if (undokind == 0) {
        // The resting offer reloads; it always asks, even in expert mode.
        const QString source = restingsource();
        loadfromautosave = false;
        if (svc.view->message(undoquestion(0), "Undo", Buttons::YesNo, Icon::Question) !=
            Answer::Yes)
            return;
        loadfromautosave = source == "autosave";
        loaddatabase();
        return;
    }
    if (!expertmode && svc.view->message(undoquestion(undokind), "Undo", Buttons::YesNo,
                                         Icon::Question) != Answer::Yes)
        return;
    const bool entries = undokind != 2;
    if (undokind == 2 || undokind == 3) restoreexclusions();
    if (entries) {
        restorehistoryundo(undokind);
        restoreundocopy();
        // The entries brought back differ from the log when a save came
        // between the command and its undo: unmarked, a quit would lose them.
        dbchanged = true;
    }
    svc.view->refreshgrid();
}

void reloaddatabase() {
    pendingmode = 0;
    if (!expertmode && svc.view->message("Reload database from disk?", "Zarn database",
                                         Buttons::YesNo, Icon::Question) != Answer::Yes)
        return;
    loaddatabase();
    sortdatabase();
}
