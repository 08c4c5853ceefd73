// What the journal's lines come to once read: spans of work (consecutive
// ticks of one task, corrections applied) and stretches away, per machine.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

struct Span {
    QString host;
    QDateTime start; // its first tick's start
    int64_t seconds = 0; // the sum of its ticks': clock time is never checked against it
    QString program, title, child;
    QString project; // given by a correction; empty: the rules decide
    bool corrected = false; // a correction gave it its task, or added it
    QDateTime end() const { return start.addSecs(seconds); }
};

struct AwayStretch {
    QString host;
    QDateTime start;
    int64_t seconds = 0;
    QString reason; // "screen locked", "idle", "asleep"
};
