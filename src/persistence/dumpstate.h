// The diagnostic state dump, printed when an age key cannot be made.
#pragma once

#include <QStringList>

QStringList dumplines();
void dumpstate();
// The failure of an age key: message, dump, and for
// OutOfMemory the end of the program without a save.
void agekeyproblem(int failure);
