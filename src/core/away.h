// Away time is not work. Once the user has been without input for the away
// time, the ticks credited meanwhile are taken back and none is credited
// until input returns; a locked screen, the screen saver and sleep are away
// at once. The samples are judged in the order they were taken, each by the
// presence it was taken with, so a sample queued behind a question is
// judged as a tick at its moment would have been.
#pragma once

#include <QDateTime>
#include <QString>

struct windowsample;

// A setting of minutes in seconds, unless the environment variable gives
// milliseconds in its place (tests, demos).
double settingseconds(const char* variable, int minutes);
// The away time in seconds: ZARN_AWAY_MS, else [away] awayminutes; 0 turns
// the rule of idle time off (a lock and sleep still count).
double awayseconds();
// Tells the absence service the finest idle time the rule asks about: one
// tick, or the away time where that is shorter. At start-up and whenever
// the setting changes.
void awaysettingschanged();
// Follows the absence service: a lock shows at once, a sleep counts as time
// without input. Once, at start-up.
void watchabsence();

// The user's presence now, into a sample being taken.
void notepresence(windowsample& s);
// Credits a sample as the user's presence when it was taken allows.
void creditsample(const windowsample& s);
// At a quit, before its save: the stretch without input is judged up to now.
// Below the away time it was work, and the samples held for the user's
// presence are credited in order; once it reached it, its ticks go back.
void endstretchatquit();

// Whether a program's windows count as present without input: on the list
// of present programs (whole paths, as the exclusions).
bool ispresentprogram(const QString& path);

// When the user's absence began, while the user is away now; invalid
// otherwise. The status line's "Away since 12:03".
QDateTime awaystart();
// "Away since 12:03", or empty while the user is there.
QString awaytext();
