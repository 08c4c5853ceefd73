// What the program tells panels and scripts through its tracker on the
// session bus: the task the last tick credited, the user's absence, a
// suspension, and this machine's seconds credited today. The credit path
// and the tick note what happens; the tracker is told after each tick and
// each change of presence or suspension.
#pragma once

#include "platform/bus/tracker.h"

#include <QDateTime>

// A tick begins: nothing is credited yet.
void notenocredit();
// The entry was credited a tick for a sample taken at when.
void notecredit(int entry, const QDateTime& when);
// A tick credited for a sample taken at when went back (the away time).
void notetakeback(const QDateTime& when);
// The user suspended the recording, or ended the suspension.
void notesuspended(bool suspended);

// The status now.
TrackerStatus trackerstatus();
// Tells the tracker, where there is one (svc.tracker), the status now.
void publishstatus();
void resettrackerstatus();
