// The journal's two kinds of file, as every machine appends them: its ticks
// (HOST/YYYY-MM-DD.csv, a credited tick a line) and its corrections made
// after the fact (HOST/corrections.csv). CSV with CR LF ends, every text
// quoted, a heading line first. Nothing here touches a file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <cstdint>

// A line longer than this is no line of ours (three titles of 4096
// characters each, every one a quote doubled, stay below it): skipped.
inline constexpr qsizetype journallinelimit = 128 * 1024;

// --- ticks

// tick: credited. held: credited unless a drop takes it back (a tick the away
// rule held). drop: negative seconds taking held ticks back (their task, the
// first one's start). away: a stretch the user was away, its reason as the
// main title ("screen locked"), never summed.
enum class TickKind : uint8_t { Tick, Held, Drop, Away };

extern const QByteArray journalheading; // with its CR LF

struct JournalTick {
    QDateTime start; // when the tick's interval began, written as local time with its offset
    qint64 seconds = 0;
    QString program, title, child;
    TickKind kind = TickKind::Tick;
    int64_t id = 0; // rises by one per line of the machine
};

QByteArray journalline(const JournalTick& t); // one line, with its CR LF

// A tick line as read: the texts are views into the line, or into the
// parser's scratch where a doubled quote was undone, valid until the next
// parse.
struct TickView {
    int64_t start = 0;  // Unix seconds
    int32_t offset = 0; // seconds east of UTC the start was written with
    int64_t seconds = 0;
    QByteArrayView program, title, child;
    TickKind kind = TickKind::Tick;
    int64_t id = 0;
};

enum class LineResult : uint8_t { Good, Damaged, Blank, Heading };

// Reads one line without its line end. Damaged: a field too many or too few,
// a quote left open, a time, number, kind or id that is none, seconds outside
// one day, or a line past journallinelimit.
class TickParser {
  public:
    LineResult parse(QByteArrayView text, TickView& out);

  private:
    bool start(QByteArrayView text, TickView& out);
    QByteArray scratch_[3];
    // The date and offset read last, which most lines repeat, and their
    // midnight in Unix seconds.
    char lastday_[10] = {};
    char lastoffset_[6] = {};
    int64_t lastmidnight_ = 0;
    int32_t lastoffsetseconds_ = 0;
};

// --- corrections

// task: the ticks in the range get another task (and project), or only those
// of one task when a task to match is named (a merge of two entries).
// notwork: the ticks in the range are not work (also only one task's, when
// one is named). split: a span is cut at from
// (to equals from). add: a span of the task from from to to, replacing what it
// overlaps (time away from the computer). undo: takes back the correction
// whose id it names.
enum class CorrectionAction : uint8_t { Task, NotWork, Split, Add, Undo };

extern const QByteArray correctionsheading; // with its CR LF

struct Correction {
    QDateTime made;     // when it was made: the later made wins
    QString host;       // the machine whose time it corrects
    QDateTime from, to; // [from, to)
    CorrectionAction action = CorrectionAction::Task;
    QString program, title, child; // the task it gives (task, add)
    QString project;               // the project it gives; empty: the rules decide
    QString ofprogram, oftitle, ofchild; // task, notwork: only this task's ticks; all empty: every one
    int64_t undoes = 0;                  // undo: the id of the correction taken back
    int64_t id = 0;                      // rises by one per line of the file
};

QByteArray correctionline(const Correction& c); // one line, with its CR LF
// Reads one line without its line end; Damaged as for ticks, or a range that
// ends before it begins.
LineResult parsecorrection(QByteArrayView text, Correction& out);

// --- shared by both

// A text field: quoted, a quote inside it doubled.
void appendcsvfield(QByteArray& out, QByteArrayView utf8);
// The next field from pos: a quoted text (a doubled quote undone into
// scratch) or a bare one up to the next comma. False when a quote is left
// open or text follows the closing quote.
bool readcsvfield(QByteArrayView text, qsizetype& pos, QByteArrayView& out, QByteArray& scratch);
// Digits at [from, from + n) as a number; -1 when any is none.
int readdigits(QByteArrayView text, qsizetype from, int n);
// ISO 8601 local time with its offset, "2027-01-01T09:30:00+01:00".
void appendisotime(QByteArray& out, const QDateTime& t);
QString isotimetext(const QDateTime& t); // the same, as a text
// The Unix seconds and offset of such a text; false when it is none.
bool parseisotime(QByteArrayView text, int64_t& epoch, int32_t& offset);
