// The task database: crediting a sample and making entries.
#pragma once

#include "persistence/history.h"

#include <cstdint>

struct trialcredit;

// Credits the last sample to its entry or a new one, into the journal as how
// says; false where it earned nothing (no title, an excluded program).
bool recordsample(HistoryCredit how = HistoryCredit::Tick);
// The entry of the last sample's title pair, 0 when none.
int findentry();
// Takes one tick back from the entry of the credit's title pair, the way a
// tick adds one, and from the journal by a drop line; an entry deleted or
// merged meanwhile stays as it is.
void takeback(const trialcredit& credit);
// Makes an entry of the last sample; its number, 0 when the program ends meanwhile.
int newtask();
// The entry a new task of a full database takes: the least age key, the
// start code first, then the time in use and the number (0 once the program
// ends at a key's failure).
int oldestentry();
// Adds ticks to a duration; it stops at the largest 16-bit count instead of wrapping.
int16_t addticks(int16_t duration, int ticks);

// A test seam: when set, it is asked before each entry's key is weighed and returns
// the failure number for that key (0 to weigh it). A plain pointer, set before any
// of the program runs: the program exports it (src/zarn.dynlist) for the
// faults the process tests preload (tests/support/seams.cpp).
using AgeKeyFailure = int (*)(int entry);
extern AgeKeyFailure agekeyfailure;
