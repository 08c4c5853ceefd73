// The orders of the database and the texts the grid and the report share.
#pragma once

#include "core/state.h"

#include <QString>

enum class DurationStyle { Grid, Print };

extern const QString sortletters; // "SLONAT"

// Hours and minutes of a tick count: two lines for the grid, one for print.
QString formatduration(int ticks, DurationStyle style);
// 1-based position of the last "/" among all characters but the last; the
// length when there is none.
int lastbackslash(const QString& path);
// The caption of the order at index i of "SLONAT" ("Shortest" ...).
QString sortcaption(int i);
// Position of the current order in "SLONAT"; -1 for a letter outside it.
int sortindex();
// The order is one of time in use (Shortest, Longest): a tick can upset it.
bool timeorder();
QString sortkey(int entry);
void sortdatabase();
void setsortstate(SortState state);
