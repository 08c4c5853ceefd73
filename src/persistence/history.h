// The daily history: for each day and task (program, main title, child
// title) the seconds credited that day and the first and last time the task
// was seen. One CSV file a machine and month, HOST/YYYY-MM.csv in the history
// folder; each machine writes its own folder only, and a report reads them all.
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

class Profile;

// --- settings, [history] in zarn.ini (persistence/history)
extern QString historyfoldersetting; // [history] folder as written; empty: history/ beside the log
extern QString historyhost;          // this machine's folder name: [history] host, else its name
extern int16_t archivekeepdays;      // [history] keepdays; 0 keeps the archive for ever
void readhistorysettings(const Profile& ini);
QString historyfolder(); // the folder that holds every machine's folder, ending in "/"
// The folder [history] folder names when it is not there (a synced folder not
// mounted yet); empty when it is, or when none is set.
QString missinghistoryfolder();
QString hostfolder(const QString& host);
// A text that names one folder: no separator, no leading dot (hidden folders,
// as sync tools keep theirs, are no machines), never empty.
QString foldername(const QString& host);

// --- the file format
extern const QByteArray historyheading; // with its CR LF
QString monthname(const QDate& day);    // "YYYY-MM", the file's name without ".csv"
// A text field of a CSV line: quoted, a quote inside it doubled.
void appendcsvtext(QByteArray& out, const QString& text);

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
    bool field(QByteArrayView text, qsizetype& pos, QByteArrayView& out, QByteArray& scratch);
    QByteArrayView data_;
    qsizetype pos_ = 0;
    int year_, month_;
    QDate today_;
    char lastdate_[10] = {}; // the date text read last, which most lines repeat
    QDate lastday_;
    QByteArray scratch_[7]; // a field's text where a doubled quote was undone
};

// --- this machine's history while the program runs

// What one tick credits to the history.
inline constexpr int historytick = 30;
// historytick seconds for the entry's task on the day of when (when the sample was taken).
void credithistory(const taskrecord& entry, const QDateTime& when);
// Takes back up to seconds from the tasks of this title pair on that day (the
// away time); the seconds taken back.
int takebackhistory(const QDate& day, const QString& title, const QString& child, int seconds);
// A merge of two entries: today's history of from becomes into's. Earlier
// days keep what they were.
void mergehistory(const taskrecord& from, const taskrecord& into);
// A merge's undo copy takes today's history along; another command's drops it.
void keephistoryundo(UndoKind kind);
// The undo of a merge brings today's history back, with what was credited since.
void restorehistoryundo(UndoKind kind);

// Writes every month that changed, each as a complete file flushed and renamed
// into place; the file's earlier lines (other runs, damaged ones) are kept.
// A failure goes to the error log and is to be told once, until a write works
// again; what was credited stays in memory for the next write. Returns 0 or
// the error number of the first failure.
int savehistory();
// Tells the user of a failure of savehistory that was not told yet: after
// the log's save, so that a message left open never holds that up. log: what
// became of the log, when the same save wrote it.
void tellhistoryfailure(const QString& log = {});
// The months credited since their last write, as the next write would make
// their files (the run's lines alone where the file's folder is not there): a
// report reads them in place of the files.
QMap<QString, QByteArray> unsavedhistory();
// Called after each change of this machine's history in memory (a credit, a
// take-back, a merge or its undo), so that a report on screen can follow it.
extern std::function<void()> historychanged;
void resethistory();
