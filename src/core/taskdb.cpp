#include "core/taskdb.h"

#include "core/datefmt.h"
#include "core/services.h"
#include "core/sorting.h"
#include "core/state.h"
#include "core/trackerstatus.h"
#include "core/view.h"
#include "persistence/dumpstate.h"
#include "persistence/history.h"
#include "platform/clock.h"
#include "settings/settings.h"

#include <algorithm>

AgeKeyFailure agekeyfailure = nullptr;

int16_t addticks(int16_t duration, int ticks) {
    return int16_t(std::clamp(int(duration) + ticks, -32768, int(maxduration)));
}

namespace {

// Half of the state, halves to even: sorted becomes semi-sorted, semi-sorted unsorted.
SortState halfstate(SortState state) {
    return state == Sorted ? SemiSorted : Unsorted;
}

// Zero-padded digits, written by hand: the key list is rebuilt at every new
// task of a full database, inside the tick.
void digits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = char('0' + value % 10);
}

QString agekey(int k) {
    // Five digits hold every duration, so the text order is the order of the number.
    char tail[] = "/00000=000";
    digits(tail + 1, std::max(0, int(tasks[k].taskduration)), 5);
    digits(tail + 7, k, 3);
    QString key;
    key.reserve(tasks[k].startcode.size() + 10);
    key += tasks[k].startcode;
    key += QLatin1StringView(tail, 10);
    return key;
}

int entryof(const QString& title, const QString& child) {
    for (int k = 1; k <= lastused; ++k)
        if (tasks[k].tasktitle == title && tasks[k].taskchild == child) return k;
    return 0;
}

// A tick's change of an entry's time: drawn at once, and a time order upset.
void changeduration(int k, int ticks) {
    tasks[k].taskduration = addticks(tasks[k].taskduration, ticks);
    dbchanged = true;
    svc.view->refreshtimecell(k);
    if (timeorder()) setsortstate(SemiSorted);
}

} // namespace

int findentry() {
    return entryof(pws, ws);
}

bool recordsample() {
    if (pws.isEmpty()) return false;
    dbchanged = true;
    // The search runs whole: no command can move entries under it.
    if (int k = findentry()) {
        changeduration(k, 1);
        credithistory(tasks[k], sampletaken);
        notecredit(k, sampletaken);
        return true;
    }
    if (isexcluded(exename)) return false;
    const int n = newtask();
    if (quitting) return false;
    credithistory(tasks[n], sampletaken);
    notecredit(n, sampletaken);
    if (sortorder != "O") setsortstate(halfstate(sortstate));
    svc.view->refreshentry(n);
    return true;
}

void takeback(const trialcredit& credit) {
    const int k = entryof(credit.title, credit.child);
    // Never below nothing: the entry may have been made anew meanwhile.
    if (k != 0 && tasks[k].taskduration > 0) changeduration(k, -1);
    // The history was credited whatever became of the entry; it never goes below nothing.
    const QDateTime when = credit.taken.isValid() ? credit.taken : svc.clock->now();
    takebackhistory(when.date(), credit.title, credit.child, historytick);
    notetakeback(when);
}

int newtask() {
    int n;
    if (lastused + 1 <= maxrecords && lastused < maxtasks) {
        n = ++lastused;
    } else {
        rebuildagekeys();
        if (quitting) return 0; // the program ends without touching the database
        n = oldestentry();
    }
    const QDateTime now = svc.clock->now();
    taskrecord& t = tasks[n];
    t.tasktitle = pws;
    t.taskchild = ws;
    t.taskstardate = formatdate(now.date(), shortdatefmt);
    t.taskstartime = formattime(now.time(), timesep);
    t.taskduration = 1;
    t.tasknumber = int16_t(wtask);
    t.taskexe = exename;
    t.startcode = formatstartcode(now);
    if (exename.mid(lastbackslash(exename)) == "WINOA386.MOD") t.taskexe = "DOS application ";
    return n;
}

void rebuildagekeys() {
    agekeys.clear();
    for (int k = 1; k <= lastused; ++k) {
        if (int failure = agekeyfailure ? agekeyfailure(k) : 0) {
            agekeyproblem(failure);
            if (quitting) return;
            continue;
        }
        agekeys << agekey(k);
    }
    std::sort(agekeys.begin(), agekeys.end());
}

int oldestentry() {
    if (agekeys.isEmpty()) return lastused > 0 ? 1 : 0;
    return agekeys.first().right(3).toInt();
}
