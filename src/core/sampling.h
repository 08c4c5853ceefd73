// The sampling tick: which task the user works in.
#pragma once

#include <QByteArray>
#include <QString>

// Cut at the first NUL; every double quote becomes "/", every control
// character a blank, so no title can break a log line or a grid cell.
QString cleantitle(const QByteArray& raw);
QString cleantitle(const QString& text);
// Cuts a text to at most n characters without splitting a character.
QString cuttext(const QString& text, int n);

struct windowsample;

// 30 seconds, or ZARN_TICK_MS for tests and demos; in milliseconds.
int samplinginterval();

void takesample();
// A tick while a command runs takes its sample but leaves the database alone.
void queuesample();
// Credits the samples of queuesample in the order they were taken; the undo
// offer and the autosave wait for the next tick that runs.
void creditwaitingsamples();
// Puts a sample into the variables of the last sample.
void usesample(const windowsample& s);
