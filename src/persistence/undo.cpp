#include "persistence/undo.h"

#include "core/services.h"
#include "core/sorting.h"
#include "core/state.h"
#include "core/view.h"
#include "persistence/history.h"
#include "persistence/logfile.h"
#include "settings/settings.h"

#include <QCoreApplication>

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

// A tick compares the caption with the one shown.
QString undocaption(UndoKind kind) {
    switch (kind) {
    case UndoDeletion: return QCoreApplication::translate("Undo", "Undo task deletion");
    case UndoExclusion: return QCoreApplication::translate("Undo", "Undo task exclusion");
    case UndoExclusionAndDeletion:
        return QCoreApplication::translate("Undo", "Undo task exclusion and deletion");
    case UndoCompact: return QCoreApplication::translate("Undo", "Undo Compact database");
    case UndoConsolidate: return QCoreApplication::translate("Undo", "Undo Consolidate operation");
    case UndoConsolidateByTitle:
        return QCoreApplication::translate("Undo", "Undo Consolidate by task title");
    case UndoConsolidateByApplication:
        return QCoreApplication::translate("Undo", "Undo Consolidate by Application");
    case UndoReload: break;
    }
    // The resting offer reads the autosave file while the database came from
    // it and no save to the log followed; the log file otherwise.
    return recovered ? QCoreApplication::translate("Undo", "Reload from last autosave")
                     : QCoreApplication::translate("Undo", "Reload from last save");
}

QString undoquestion(UndoKind kind) {
    if (kind == UndoConsolidate)
        return QCoreApplication::translate("Undo", "Undo Consolidation operation?");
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
        if (svc.view->message(undoquestion(UndoReload), QCoreApplication::translate("Undo", "Undo"),
                              Buttons::YesNo, Icon::Question) != Answer::Yes)
            return;
        loadfromautosave = fromautosave;
        loaddatabase();
        return;
    }
    if (!expertmode &&
        svc.view->message(undoquestion(undokind), QCoreApplication::translate("Undo", "Undo"),
                          Buttons::YesNo, Icon::Question) != Answer::Yes)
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
    if (!expertmode &&
        svc.view->message(QCoreApplication::translate("Undo", "Reload database from disk?"),
                          QCoreApplication::translate("Undo", "Zarn database"), Buttons::YesNo,
                          Icon::Question) != Answer::Yes)
        return;
    loaddatabase();
    sortdatabase();
}
