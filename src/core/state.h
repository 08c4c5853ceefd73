// Program-wide state: every variable lives as long as the program and is
// read directly by the code that needs it. The comment after each names the
// subsystem that writes it.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <deque>

struct taskrecord {
    int16_t tasknumber = 0;   // process id of the sampled window when created (dump only)
    QString taskexe;          // full program path, or "DOS application "
    QString tasktitle;        // title of the top window
    QString taskchild;        // title of the active dialog, or empty
    QString taskstardate;     // creation date in shortdatefmt
    QString taskstartime;     // creation time "hh" timesep "mm"
    int16_t taskduration = 0; // ticks of 30 seconds
    QString startcode;        // creation moment "yyyymmddhhmm"

    bool operator==(const taskrecord&) const = default;
};

inline constexpr int maxtasks = 255;
inline constexpr int16_t maxduration = 32767;
inline constexpr int exclusioncount = 10;
// The longest title or path kept, sampled or loaded alike, so that a window
// still matches its entry after a save and a load.
inline constexpr int maxtextlength = 4096;

// Entries 1..255; index 0 is never used, so entry k is grid row k.
using taskarray = std::array<taskrecord, maxtasks + 1>;

// --- task database (core/taskdb)
extern taskarray tasks;
extern int lastused;
extern taskrecord blankrec;
extern taskrecord work;

// --- the last sample (core/sampling)
extern QString ws, pws, exename;
extern uint32_t wh, pwh;
extern int wtl, pwtl;
extern int64_t wtask;
extern QDateTime sampletaken; // when the sample was taken: a queued one is credited to its own time
// One tick's reading of the active window, as the variables above hold it.
struct windowsample {
    QString ws, pws, exename;
    uint32_t wh = 0, pwh = 0;
    int wtl = 0, pwtl = 0;
    int64_t wtask = 0;
    QDateTime taken;
    bool own = false; // a window of this program or of another copy of it
    bool ignored = false; // a rule says it is never recorded
    // The user's presence when it was taken (core/away).
    double at = 0;          // monotonic seconds
    bool idle = false;      // without input for at least the absence threshold
    double lastinput = 0;   // monotonic moment of the last input, as the absence service says
    bool absent = false;    // the screen locked, the screen saver on or the machine asleep
    bool inhibited = false; // a program holds an inhibit of idleness
};
// Taken by ticks that fell due while a command ran, oldest first; credited
// when it ends. A day of ticks at 30 seconds is kept, the newest.
extern std::deque<windowsample> waitingsamples;
inline constexpr size_t maxwaitingsamples = 2880;

// --- away time (core/away)
// A tick credited that the rule may still take back: the user may have
// left during it.
struct trialcredit {
    QString title, child; // the title pair of the entry it went to
    double at = 0;        // monotonic moment of its sample
    QDateTime taken;      // its time of day: when its journal line's interval ended
    QString exe;          // the program of the entry, for the journal's drop line
};
extern std::deque<trialcredit> trialcredits; // oldest first
// Samples that would have made a new entry while the user had been without
// input for a tick or more; credited when input returns, dropped when the
// user turns out to be away.
extern std::deque<windowsample> heldsamples;
struct sleepnote {
    double at = 0;      // monotonic moment it was noticed, on waking
    double seconds = 0; // how long the machine slept
};
extern std::deque<sleepnote> sleeps; // recent ones: time slept is time without input
extern bool instretch;               // the samples show the user without input since idlefrom
extern double idlefrom;              // monotonic moment of the last input before the stretch
extern bool awaynow;                 // the stretch reached the away time: nothing is credited
extern QDateTime awaysince;          // the stretch's start as a time of day, while awaynow
extern double presentat;             // the last sample in a present program's window, or inhibited
extern QDateTime absentsince; // when the screen locked (or the saver came on), while it lasts

// --- start-up (windows/programstart)
extern QString ownexe;
extern uint32_t ownerh1;
extern QString started;

// --- saving (persistence)
// Seconds since midnight of the last save or the start; the dump counts them
// from the last midnight, a day less once a midnight has passed since.
extern double lastsave;
extern double lastsavemono; // the same moment on the monotonic clock, for intervals
extern bool autosaved;
// The last save that wrote the log (an autosave does not), or the start while
// none has: what the status line counts from, on both clocks.
extern double logsavemono;
extern QDateTime logsavedat;
extern bool logsaved;
// The log file the last save to the log could not write and why; empty once
// one has written it.
struct LogFailure {
    QString path;
    QString reason;
};
extern LogFailure logfailure;
extern bool dbchanged;
extern int fileopen;
extern QString logfile;
extern bool loadfromautosave;
extern int lfh;
extern bool logunreadable; // the last load could not read the log: a save keeps it as unreadable
// The log file whose entries the database holds: read, written or kept aside
// by this run or by the run whose autosave file it recovered; empty when
// none. A save keeps any other file at the log's path aside before it
// replaces it.
extern QString knownlog;
extern bool recovered; // the database came from the autosave file and no log save followed
// A load had to start a new log file: no backups for the rest of the run.
// makebackup keeps the user's value, so a later write of the settings never
// turns backups off for good.
extern bool backupsoff;
extern bool autosavefailing; // the last autosave failed and was reported
extern bool errorlogrefused; // the user was told that the error log is a link not followed

// --- settings and system values (settings)
extern QString windir, shortdatefmt, timesep, shellname;
extern QString logfilepath;
extern int16_t daystokeep, makebackup, mintime, autosavetime, soundon, expertmode, maxrecords;
extern std::array<QString, exclusioncount + 1> exclusions; // 1..10
// [away]: minutes without input that make the user away (0: only a lock or
// sleep does), and the programs in whose windows the user counts as present.
extern int16_t awayminutes;
// [away] askafter: minutes away after which the user is asked what it was (0: never).
extern int16_t askafter;
inline constexpr int presentcount = 10;
extern std::array<QString, presentcount + 1> presentprograms; // 1..10
extern int32_t lastnewlog;
extern int16_t newlogthistime;
extern QString tempfilename;

// --- grid and sort (windows, core/sorting)
extern QString sortorder; // one letter of "SLONAT"
// Whether the grid is in that order: a tick of a time order or a new entry
// halves it.
enum SortState : int { Unsorted = 0, SemiSorted = 1, Sorted = 2 };
extern SortState sortstate;

// --- undo (persistence/undo)
// What the undo takes back; the resting offer reloads the last save.
enum UndoKind : int {
    UndoReload = 0,
    UndoDeletion = 1,
    UndoExclusion = 2,
    UndoExclusionAndDeletion = 3,
    UndoCompact = 4,
    UndoConsolidate = 5,
    UndoConsolidateByTitle = 6,
    UndoConsolidateByApplication = 7,
};
extern UndoKind undokind;
extern taskarray undotasks;
extern int undocount;
extern std::array<QString, exclusioncount + 1> undoexclusions;
extern bool undoenabled;
// The offer the view was last given; empty before the first.
extern QString undoshown;
extern bool undoshownenabled;

// --- database commands (windows)
// What the grid's next click does, and whether a removal redraws the grid.
enum PendingMode : int {
    NothingPending = 0, // each removal redraws the grid
    MergeByHand = 1,    // the next left click is the target of the merge
    MergeByDrag = 2,    // the release of a Ctrl drag is the target
    RemovingMany = 9,   // a command removes entries one by one and redraws once
};
extern PendingMode pendingmode;
extern int currentrow, sourcerow, targetrow;
extern int aboutmode;

// --- event discipline (core/busy)
extern int busy;         // a tick, command or load is running
extern bool quitpending; // a quit arrived meanwhile
extern bool quitting;    // quitprogram has run: nothing more happens
extern bool closingdown; // quitprogram runs: no question may hold it up

// Puts every piece of program state back to its start-up value, the test
// seams unset: each test case starts from it.
void resetstate();
