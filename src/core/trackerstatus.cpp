#include "core/trackerstatus.h"

#include "core/away.h"
#include "core/rulesinforce.h"
#include "core/services.h"
#include "core/state.h"
#include "journal/journalreader.h"
#include "persistence/history.h"
#include "platform/clock.h"

#include <algorithm>

namespace {

// The task as it was credited: a command may move or remove its entry
// before the next tick.
struct Noted {
    TrackerStatus task; // its program, titles and project; empty: none
    bool suspended = false;
    QDate day;          // the day counted
    qint64 seconds = 0; // credited on it in this run
};
Noted noted;

// This machine's seconds of that day in its local journal, corrections
// applied: asked once a day, never of the history folder, which may hang.
qint64 journalseconds(const QDate& day) {
    qint64 sum = 0;
    for (const Span& s : readspans({{}, localjournal(), historyhost}, {day, day, historyhost, day}).spans)
        sum += s.seconds;
    return sum;
}

} // namespace

void notenocredit() {
    noted.task = {};
}

void notecredit(int entry, const QDateTime& when) {
    const taskrecord& t = tasks[entry];
    noted.task.program = t.taskexe;
    noted.task.maintitle = t.tasktitle;
    noted.task.childtitle = t.taskchild;
    noted.task.project = projectof(t.taskexe, t.tasktitle, t.taskchild);
    const QDate day = when.date();
    if (!noted.day.isValid() || day > noted.day) {
        // The journal has this tick's line already, and the day's runs before.
        noted.day = day;
        noted.seconds = journalseconds(day);
    } else if (day == noted.day) {
        noted.seconds += historytick;
    }
}

void notetakeback(const QDateTime& when) {
    if (when.date() == noted.day) noted.seconds = std::max<qint64>(0, noted.seconds - historytick);
}

void notesuspended(bool suspended) {
    noted.suspended = suspended;
    if (suspended) notenocredit();
    publishstatus();
}

TrackerStatus trackerstatus() {
    TrackerStatus s = noted.task;
    const QDateTime since = awaystart();
    s.away = since.isValid();
    s.awaysince = s.away ? since.toSecsSinceEpoch() : 0;
    s.suspended = noted.suspended;
    s.todayseconds = noted.day == svc.clock->now().date() ? noted.seconds : 0;
    return s;
}

void publishstatus() {
    if (svc.tracker) svc.tracker->setstatus(trackerstatus());
}

void resettrackerstatus() {
    noted = {};
}
