#include "persistence/undo.h"

#include "core/services.h"
#include "core/sorting.h"
#include "core/state.h"
#include "core/view.h"
#include "persistence/history.h"
#include "persistence/logfile.h"
#include "settings/settings.h"

namespace {

// Tells the view the offer only when it is not what the view already shows:
// every tick sets the offer, and it seldom changes.
void showundo() {
    const QString caption = undocaption(undokind);
    if (caption == undoshown && undoenabled == undoshownenabled) return;
    undoshown = caption;
    undoshownenabled = undoenabled;
    svc.view->setundo(caption, undoenabled);
}

} // namespace

// Texts made once: a tick compares the caption with the one shown.
QString undocaption(UndoKind kind) {
    switch (kind) {
    case UndoDeletion: return QStringLiteral("Undo task deletion");
    case UndoExclusion: return QStringLiteral("Undo task exclusion");
    case UndoExclusionAndDeletion: return QStringLiteral("Undo task exclusion and deletion");
    case UndoCompact: return QStringLiteral("Undo Compact database");
    case UndoConsolidate: return QStringLiteral("Undo Consolidate operation");
    case UndoConsolidateByTitle: return QStringLiteral("Undo Consolidate by task title");
    case UndoConsolidateByApplication: return QStringLiteral("Undo Consolidate by Application");
    case UndoReload: break;
    }
    // The resting offer reads the autosave file while the database came from
    // it and no save to the log followed; the log file otherwise.
    return recovered ? QStringLiteral("Reload from last autosave")
                     : QStringLiteral("Reload from last save");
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
    showundo();
}

void enableundo() {
    undoenabled = true;
    showundo();
}

void saveundocopy(UndoKind kind) {
    for (int i = 1; i <= lastused; ++i)
        undotasks[i] = tasks[i];
    setundokind(kind);
    undocount = lastused;
    keephistoryundo(kind);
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
        const bool fromautosave = recovered; // as the offer said
        loadfromautosave = false;
        if (svc.view->message(undoquestion(UndoReload), "Undo", Buttons::YesNo, Icon::Question) !=
            Answer::Yes)
            return;
        loadfromautosave = fromautosave;
        loaddatabase();
        return;
    }
    if (!expertmode && svc.view->message(undoquestion(undokind), "Undo", Buttons::YesNo,
                                         Icon::Question) != Answer::Yes)
        return;
    const bool entries = undokind != UndoExclusion;
    if (undokind == UndoExclusion || undokind == UndoExclusionAndDeletion) restoreexclusions();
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
    pendingmode = NothingPending;
    if (!expertmode && svc.view->message("Reload database from disk?", "Zarn database",
                                         Buttons::YesNo, Icon::Question) != Answer::Yes)
        return;
    loaddatabase();
    sortdatabase();
}
