// Undo of the last database command, and the reload that it falls back to.
#pragma once

#include <QString>

QString undocaption(int kind);
QString undoquestion(int kind);
void setundokind(int kind);
void enableundo();
void saveundocopy(int kind);
void saveexclusionundocopy(int kind);
void restoreundocopy();
void restoreexclusions();
void undocommand();
void reloaddatabase();
