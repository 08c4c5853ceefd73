#include "persistence/undo.h"

#include "core/services.h"
#include "core/sorting.h"
#include "core/state.h"
#include "core/view.h"
#include "persistence/logfile.h"
#include "settings/settings.h"

namespace {

// The resting offer reads the autosave file while the database came from it
// and no save to the log followed; the log file otherwise.
QString restingsource() {
    return recovered ? "autosave" : "save";
}

} // namespace

QString undocaption(UndoKind kind) {
    switch (kind) {
    case UndoDeletion: return "Undo task deletion";
    case UndoExclusion: return "Undo task exclusion";
    case UndoExclusionAndDeletion: return "Undo task exclusion and deletion";
    case UndoCompact: return "Undo Compact database";
    case UndoConsolidate: return "Undo Consolidate operation";
    case UndoConsolidateByTitle: return "Undo Consolidate by task title";
    case UndoConsolidateByApplication: return "Undo Consolidate by Application";
    case UndoReload: break;
    }
    return "Reload from last " + restingsource();
}

QString undoquestion(UndoKind kind) {
    if (kind == UndoConsolidate) return "Undo Consolidation operation?";
    return undocaption(kind) + "?";
}

UndoKind undofallback(UndoKind kind) {
    return kind == UndoExclusionAndDeletion ? UndoExclusion : UndoReload;
}

void setundokind(UndoKind kind) {
    undokind = kind;
    if (kind == UndoReload) loadfromautosave = false;
    svc.view->setundo(undocaption(kind), undoenabled);
}

void enableundo() {
    undoenabled = true;
    svc.view->setundo(undocaption(undokind), true);
}

void saveundocopy(UndoKind kind) {
    for (int i = 1; i <= lastused; ++i)
        undotasks[i] = tasks[i];
    setundokind(kind);
    undocount = lastused;
    enableundo();
}

void saveexclusionundocopy(UndoKind kind) {
    undoexclusions = exclusions;
    setundokind(kind);
    enableundo();
}

void restoreundocopy() {
    lastused = undocount;
    for (int i = 1; i <= lastused; ++i)
        tasks[i] = undotasks[i];
    setundokind(UndoReload);
}

void restoreexclusions() {
    exclusions = undoexclusions;
    // Otherwise the exclusion the user took back returns at the next start.
    saveexclusions();
    setundokind(UndoReload);
}

void undocommand() {
    if (undokind == UndoReload) {
        // The resting offer reloads; it always asks, even in expert mode.
        const QString source = restingsource();
        loadfromautosave = false;
        if (svc.view->message(undoquestion(UndoReload), "Undo", Buttons::YesNo, Icon::Question) !=
            Answer::Yes)
            return;
        loadfromautosave = source == "autosave";
        loaddatabase();
        return;
    }
    if (!expertmode && svc.view->message(undoquestion(undokind), "Undo", Buttons::YesNo,
                                         Icon::Question) != Answer::Yes)
        return;
    const bool entries = undokind != UndoExclusion;
    if (undokind == UndoExclusion || undokind == UndoExclusionAndDeletion) restoreexclusions();
    if (entries) {
        restoreundocopy();
        // The entries brought back differ from the log when a save came
        // between the command and its undo: unmarked, a quit would lose them.
        dbchanged = true;
    }
    svc.view->refreshgrid();
}

void reloaddatabase() {
    pendingmode = NothingPending;
    if (!expertmode && svc.view->message("Reload database from disk?", "Zarn database",
                                         Buttons::YesNo, Icon::Question) != Answer::Yes)
        return;
    loaddatabase();
    sortdatabase();
}
