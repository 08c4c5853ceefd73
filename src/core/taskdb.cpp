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

// Zero-padded digits, written by hand.
void digits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = char('0' + value % 10);
}

// An entry's age as a text: its start code, then its time in use, then its
// number. Five digits hold every duration, so the text order is the order
// of the number.
QString agekey(int k) {
    char tail[] = "/00000=000";
    digits(tail + 1, std::max(0, int(tasks[k].taskduration)), 5);
    digits(tail + 7, k, 3);
    return tasks[k].startcode + QLatin1StringView(tail, 10);
}

// Whether entry a is older than entry b, as their age keys compare. Start
// codes of one length decide as texts, and on a tie the numbers behind them;
// only start codes of two lengths (an edited log) need the keys' texts.
bool older(int a, int b) {
    const QString &sa = tasks[a].startcode, &sb = tasks[b].startcode;
    if (sa.size() != sb.size()) return agekey(a) < agekey(b);
    if (const int c = QStringView(sa).compare(sb)) return c < 0;
    const auto duration = [](int k) { return std::max(0, int(tasks[k].taskduration)); };
    return std::pair(duration(a), a) < std::pair(duration(b), b);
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

bool recordsample(HistoryCredit how) {
    if (pws.isEmpty()) return false;
    dbchanged = true;
    // The search runs whole: no command can move entries under it.
    if (int k = findentry()) {
        changeduration(k, 1);
        credithistory(tasks[k], sampletaken, how);
        notecredit(k, sampletaken);
        return true;
    }
    if (isexcluded(exename)) return false;
    const int n = newtask();
    if (quitting) return false;
    credithistory(tasks[n], sampletaken, how);
    notecredit(n, sampletaken);
    if (sortorder != "O") setsortstate(halfstate(sortstate));
    svc.view->refreshentry(n);
    return true;
}

void takeback(const trialcredit& credit) {
    const int k = entryof(credit.title, credit.child);
    // Never below nothing: the entry may have been made anew meanwhile.
    if (k != 0 && tasks[k].taskduration > 0) changeduration(k, -1);
    // The journal was credited whatever became of the entry.
    drophistory(credit.exe, credit.title, credit.child, credit.taken);
    notetakeback(credit.taken.isValid() ? credit.taken : svc.clock->now());
}

int newtask() {
    int n;
    if (lastused + 1 <= maxrecords && lastused < maxtasks) {
        n = ++lastused;
    } else {
        n = oldestentry();
        if (quitting) return 0; // the program ends without touching the database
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

int oldestentry() {
    // Found afresh at each new task: every tick changes a time in use.
    int oldest = 0;
    for (int k = 1; k <= lastused; ++k) {
        if (int failure = agekeyfailure ? agekeyfailure(k) : 0) {
            agekeyproblem(failure);
            if (quitting) return 0;
            continue;
        }
        if (oldest == 0 || older(k, oldest)) oldest = k;
    }
    return oldest != 0 ? oldest : std::min(lastused, 1);
}
