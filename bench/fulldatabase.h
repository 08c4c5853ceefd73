// A full database of 255 entries of believable lengths for the benchmarks.
#pragma once

#include "core/state.h"

// Clears the state, then fills entries 1 to maxtasks with the same made-up tasks each run, so
// callers set their own globals afterwards.
inline void fill255() {
    resetstate();
    for (int i = 1; i <= maxtasks; ++i) {
        taskrecord& t = tasks[i];
        t.taskexe = "/usr/lib/program" + QString::number(i) + "/bin/tool" + QString::number(i);
        // 7919 shares no factor with 1000, so numbers don't repeat within 255 entries: 1 gives
        // 919, 2 gives 838.
        t.tasktitle = "Document " + QString::number(i * 7919 % 1000) + ", draft - Editor";
        t.taskchild = i % 3 ? QString() : "Save As";
        t.taskstardate = "20261222";
        t.taskstartime = "10:45";
        t.taskduration = int16_t(i * 37 % 5000 + 2);
        t.startcode = "2026122210" + QString::number(i % 60).rightJustified(2, '0');
    }
    lastused = maxtasks;
}
