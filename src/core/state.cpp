/*
 * Defines the program-wide variables with their start-up values and, in resetstate, puts them back
 * to those values. Each default therefore stands twice, at the definition and in resetstate, and
 * the two must be changed together. A variable added here but not there would carry its value from
 * one test case into the next. The services in svc are left as they are by the reset.
 */
#include "core/state.h"

#include "core/askaway.h"
#include "core/busy.h"
#include "core/services.h"
#include "core/taskdb.h"
#include "core/trackerstatus.h"
#include "persistence/autosave.h"
#include "persistence/history.h"
#include "persistence/save.h"
#include "platform/fileio.h"

Services svc;

taskarray tasks;
int lastused = 0;
taskrecord blankrec;
taskrecord work;

QString ws, pws, exename;
// A pwh of 0 means the window has no owner. readsample then moves the window's own title into pws
// and empties ws before the rules are applied.
uint32_t wh = 0, pwh = 0;
int wtl = 0, pwtl = 0;
int64_t wtask = 0;
QDateTime sampletaken;
std::deque<windowsample> waitingsamples;

std::deque<trialcredit> trialcredits;
std::deque<windowsample> heldsamples;
std::deque<sleepnote> sleeps;
bool instretch = false;
double idlefrom = 0;
bool awaynow = false;
QDateTime awaysince;
double presentat = 0;
QDateTime absentsince;

QString ownexe;
uint32_t ownerh1 = 0;
QString started;

double lastsave = 0;
double lastsavemono = 0;
bool autosaved = false;
double logsavemono = 0;
QDateTime logsavedat;
bool logsaved = false;
LogFailure logfailure;
bool dbchanged = false;
int fileopen = 0;
QString logfile;
bool loadfromautosave = false;
int lfh = 0;
bool logunreadable = false;
QString knownlog;
bool recovered = false;
bool backupsoff = false;
bool autosavefailing = false;
bool errorlogrefused = false;

QString windir, shortdatefmt, timesep, shellname;
QString logfilepath;
// checkautosave multiplies autosavetime by 60 and compares it with monotonic seconds, so 5 means
// 300 seconds, and 0 lets any tick later than the last save write again. maxrecords starts at 255,
// the highest index of tasks.
int16_t daystokeep = 0, makebackup = 0, mintime = 5, autosavetime = 0, soundon = 1, expertmode = 1,
        maxrecords = 255;
std::array<QString, exclusioncount + 1> exclusions;
int16_t awayminutes = 5;
int16_t askafter = 10;
std::array<QString, presentcount + 1> presentprograms;
int32_t lastnewlog = 0;
int16_t newlogthistime = 0;
QString tempfilename;

// sortindex() finds this letter at 2, the caption "Oldest". sortkey reads the first character
// unchecked, so the text must not be empty when it is called.
QString sortorder = "O";
SortState sortstate = Sorted;

UndoKind undokind = UndoReload;
taskarray undotasks;
int undocount = 0;
std::array<QString, exclusioncount + 1> undoexclusions;
bool undoenabled = false;
QString undoshown;
bool undoshownenabled = false;

PendingMode pendingmode = NothingPending;
int currentrow = 0, sourcerow = 0, targetrow = 0;
int aboutmode = 0;

int busy = 0;
bool quitpending = false;
bool quitting = false;
bool closingdown = false;

void resetstate() {
    // Comes first because tasks, work and undotasks are all filled from blankrec below; a changed
    // blank record would spread to them.
    blankrec = taskrecord{};
    tasks.fill(blankrec);
    lastused = 0;
    work = blankrec;
    ws.clear(), pws.clear(), exename.clear();
    wh = pwh = 0;
    wtl = pwtl = 0;
    wtask = 0;
    sampletaken = QDateTime();
    // Samples left here would be credited to the emptied database by the next
    // creditwaitingsamples.
    waitingsamples.clear();
    trialcredits.clear();
    heldsamples.clear();
    sleeps.clear();
    instretch = awaynow = false;
    idlefrom = presentat = 0;
    awaysince = absentsince = QDateTime();
    ownexe.clear();
    ownerh1 = 0;
    started.clear();
    lastsave = lastsavemono = logsavemono = 0;
    autosaved = logsaved = dbchanged = false;
    logsavedat = QDateTime();
    logfailure = {};
    fileopen = 0;
    logfile.clear();
    loadfromautosave = false;
    lfh = 0;
    logunreadable = recovered = backupsoff = autosavefailing = errorlogrefused = false;
    knownlog.clear();
    windir.clear(), shortdatefmt.clear(), timesep.clear(), shellname.clear();
    logfilepath.clear();
    daystokeep = 0, makebackup = 0, mintime = 5, autosavetime = 0, soundon = 1, expertmode = 1,
    maxrecords = 255;
    exclusions.fill(QString());
    awayminutes = 5;
    askafter = 10;
    presentprograms.fill(QString());
    lastnewlog = 0;
    newlogthistime = 0;
    tempfilename.clear();
    sortorder = "O";
    sortstate = Sorted;
    undokind = UndoReload;
    undotasks.fill(blankrec);
    undocount = 0;
    undoexclusions.fill(QString());
    undoenabled = false;
    undoshown.clear();
    undoshownenabled = false;
    pendingmode = NothingPending;
    currentrow = sourcerow = targetrow = 0;
    aboutmode = 0;
    busy = 0;
    // While quitting is true, takesample returns before the autosave and creditwaitingsamples
    // credits nothing, so it has to be cleared for ticks to work in full again.
    quitpending = quitting = closingdown = false;
    deferredquit = nullptr;
    // The seams and the state that other modules keep.
    agekeyfailure = nullptr;
    betweenwrites = nullptr;
    forgetrunfile();
    clearfilefailure();
    resethistory();
    resettrackerstatus();
    resetawayquestions();
}
