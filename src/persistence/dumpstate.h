// The diagnostic state dump, printed when the age key list cannot be rebuilt.
#pragma once

#include <QStringList>

QStringList dumplines();
void dumpstate();
// The failure of a key of the age key list: message, dump, and for
// OutOfMemory the end of the program without a save.
void agekeyproblem(int failure);
