// The history: each machine's journal of credited ticks in its own folder of
// the history folder, HOST/YYYY-MM-DD.csv, written here; and the older month
// files of day totals, HOST/YYYY-MM.csv, read and never written again.
#pragma once

#include "core/state.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class Profile;
struct Correction;

// --- settings, [history] in zarn.ini (persistence/history)
extern QString historyfoldersetting; // [history] folder as written; empty: history/ beside the log
// This machine's folder name in use: [history] host, else its name; with a
// part of its id added once that name's folder turns out to be another machine's.
extern QString historyhost;
extern int16_t archivekeepdays;      // [history] keepdays; 0 keeps the archive for ever
void readhistorysettings(const Profile& ini);
QString historyfolder(); // the folder that holds every machine's folder, ending in "/"
// A text that names one folder: no separator, no leading dot (hidden folders,
// as sync tools keep theirs, are no machines), never empty.
QString foldername(const QString& host);

// --- the file format
extern const QByteArray historyheading; // with its CR LF
QString monthname(const QDate& day);    // "YYYY-MM", the file's name without ".csv"

// One line of a history file. The texts are views into the file, or into the
// reader's scratch where a doubled quote had to be undone: valid until the
// next line is read.
struct historyline {
    QDate day;
    QByteArrayView exe, title, child;
    int seconds = 0;
    int first = 0, last = 0; // seconds since midnight
};

// Splits a history file into its lines and reads them. A line is skipped,
// and counted, when it is damaged (torn, a field too many or too few, a
// quote left open, a date outside the file's month, a number or time that is
// none) or dated after today; the heading and blank lines are no lines.
class HistoryReader {
  public:
    // month: any day of the file's month; today: the last day a line may have
    // (an invalid date: any).
    HistoryReader(QByteArrayView data, const QDate& month, const QDate& today = {});
    bool next(historyline& line); // the next good line; false at the end
    int damaged = 0, future = 0;

    enum Result { Good, Damaged, Future, Blank };
    // Reads one line without its line end.
    Result parse(QByteArrayView text, historyline& line);

  private:
    QByteArrayView data_;
    qsizetype pos_ = 0;
    int year_, month_;
    QDate today_;
    char lastdate_[10] = {}; // the date text read last, which most lines repeat
    QDate lastday_;
    QByteArray scratch_[7]; // a field's text where a doubled quote was undone
};

// --- this machine's journal while the program runs
// Every line goes first to the local journal (localjournal()), then in
// batches (at most one a minute, and one at a quit) to the machine's folder
// in the history folder, by the journal's own thread.

// What one tick credits to the history.
inline constexpr int historytick = 30;
// The local journal's folder, statedirectory() + "/journal/".
QString localjournal();

// How a credit goes into the journal.
enum class HistoryCredit {
    Tick,    // credited for good
    Held,    // credited unless taken back (a trial credit of the away rule)
    Written, // a held sample credited now: its line was written when it was held
};
// A line for the entry's task, its interval ending when (when the sample was taken).
void credithistory(const taskrecord& entry, const QDateTime& when,
                   HistoryCredit how = HistoryCredit::Tick);
// A sample the away rule holds back (it would make a new entry): written at once as held.
void holdhistory(const windowsample& s);
// Takes back one held tick of this task whose interval ended at taken: a drop line.
void drophistory(const QString& exe, const QString& title, const QString& child,
                 const QDateTime& taken);
// A stretch away from the computer that ended now: its start and why.
void awayhistory(const QDateTime& start, const QString& reason);
// A merge of two entries: a correction giving today's time of from, up to
// now, to into's task. Earlier days keep what they were.
void mergehistory(const taskrecord& from, const taskrecord& into);
// A merge's undo copy remembers its corrections; another command's forgets them.
void keephistoryundo(UndoKind kind);
// The undo of a merge takes its corrections back, each by a correction of its own.
void restorehistoryundo(UndoKind kind);
// A correction the user made (the timeline's): this machine's unless it
// names another, made now unless it says when. An undo takes back every
// correction of the command that made the one it names.
void addcorrection(const Correction& c);
// The last of this machine's corrections still in force: what an undo takes back.
std::optional<Correction> undoablecorrection();
// At a quit: the last batch, waited for a second or two at most.
void endjournal();
// Where the history waits and why while it cannot be delivered (the status
// line's tooltip); empty once a batch works.
QString historywaiting();
// Called after each line the journal gets (a credit, a take-back, a
// correction), so that a report on screen can follow it.
extern std::function<void()> historychanged;
void resethistory();
