// The task database: crediting a sample and making entries.
#pragma once

#include <cstdint>

void recordsample();
// Makes an entry of the last sample; its number, 0 when the program ends meanwhile.
int newtask();
void rebuildagekeys();
int oldestentry();
// Adds ticks to a duration; it stops at the largest 16-bit count instead of wrapping.
int16_t addticks(int16_t duration, int ticks);

// A test seam: when set, it is asked before each key is added and returns the
// failure number for that key (0 to add it). A plain pointer, set before any
// of the program runs: the program exports it (src/zarn.dynlist) for the
// faults the process tests preload (tests/support/seams.cpp).
using AgeKeyFailure = int (*)(int entry);
extern AgeKeyFailure agekeyfailure;
