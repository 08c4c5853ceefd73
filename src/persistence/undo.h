// Undo of the last database command, and the reload that it falls back to.
#pragma once

#include "core/state.h"

#include <QString>

QString undocaption(UndoKind kind);
QString undoquestion(UndoKind kind);
// What the offer falls back to at the next tick: the exclusion of an
// exclusion and deletion, the reload of anything else.
UndoKind undofallback(UndoKind kind);
void setundokind(UndoKind kind);
void enableundo();
void saveundocopy(UndoKind kind);
void saveexclusionundocopy(UndoKind kind);
void restoreundocopy();
void restoreexclusions();
void undocommand();
void reloaddatabase();
