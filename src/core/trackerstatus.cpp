#include "core/trackerstatus.h"

#include "core/away.h"
#include "core/services.h"
#include "core/state.h"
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

// The project of a task: the one place where the rules will name it.
QString projectof(const taskrecord&) {
    return {};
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
    noted.task.project = projectof(t);
    const QDate day = when.date();
    if (!noted.day.isValid() || day > noted.day) {
        noted.day = day;
        noted.seconds = 0;
    }
    if (day == noted.day) noted.seconds += historytick;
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
