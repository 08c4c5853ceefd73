// Reading the journal back: every machine's day files and corrections for a
// range of days, each file in bounded chunks, as spans of work and stretches
// away with the corrections applied. What passes a limit no real use reaches
// is counted as skipped, never summed. No link is followed below the folders
// named.
#pragma once

#include "journal/journalformat.h"
#include "journal/spans.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// At most this much of one file is read (a real day holds about a megabyte).
inline constexpr qint64 journalfilelimit = qint64(64) << 20;
// A machine's day holds at most this many seconds, the day the clocks go back included.
inline constexpr int64_t journaldaylimit = 25 * 3600;

// Counted up at each file and chunk read, so that a caller waiting on
// another thread tells a large history from a folder that hangs.
using Progress = std::atomic<uint64_t>;

struct JournalPlaces {
    QString history;    // the folder of every machine's folder; empty: none
    QString ownjournal; // this machine's local journal, which holds all its day files
    QString ownhost;    // this machine's folder name
    std::shared_ptr<Progress> progress = nullptr; // none: not counted
};

struct JournalQuery {
    QDate from, to; // both included
    QString host;   // empty: every machine
    QDate today;    // a line dated after it is skipped
};

struct JournalSkipped {
    int64_t damaged = 0;  // no line of ours, or longer than journallinelimit
    int64_t repeated = 0; // an id already read
    int64_t overday = 0;  // past a machine's journaldaylimit in a day
    int64_t future = 0;   // dated after today
    QStringList cut;        // files past journalfilelimit, the rest not read: their paths
    QStringList unreadable; // "path: reason"
    QStringList notread;    // links, FIFOs, devices, sync tools' copies: "path: what it is"
};

// A span as the reader hands it on; the texts are valid during the call only.
struct SpanView {
    int host = 0; // into the hosts read
    QDate day;    // the day file it came from
    int64_t start = 0;  // Unix seconds
    int32_t offset = 0; // seconds east of UTC its start was written with
    int64_t seconds = 0;
    int64_t end = 0; // start + seconds; an old day total: when its task was seen last
    QByteArrayView program, title, child, project;
    bool corrected = false;
    bool total = false; // an old month file's day total: no span
};

struct AwayView {
    int host = 0;
    QDate day;
    int64_t start = 0;
    int32_t offset = 0;
    int64_t seconds = 0;
    QByteArrayView reason;
};

class JournalVisitor {
  public:
    virtual ~JournalVisitor() = default;
    // Each machine's spans day by day, in the order of its lines.
    virtual void span(const SpanView& span) = 0;
    virtual void away(const AwayView&) {}
    // An old month file HOST/YYYY-MM.csv of day totals overlapping the
    // range, whole (at most journalfilelimit).
    virtual void monthfile(int /*host*/, const QDate& /*month*/, QByteArrayView /*data*/) {}
};

// Reads the places for the query, handing what it finds to visitor; hosts
// gets the machines there (their folders, this machine, those corrections
// name), by name.
void readjournal(const JournalPlaces& places, const JournalQuery& query, JournalVisitor& visitor,
                 QStringList& hosts, JournalSkipped& skipped);

// The same as plain values, for a timeline of a few days.
struct JournalRead {
    std::vector<Span> spans; // each machine's in the order of its lines
    std::vector<AwayStretch> away;
    QStringList hosts;
    JournalSkipped skipped;
};
JournalRead readspans(const JournalPlaces& places, const JournalQuery& query);
// A span handed on as a plain value; hosts: those read.
Span spanof(const SpanView& v, const QStringList& hosts);
// The corrections of one machine's local journal still in force, the later
// made last: the last is what an undo takes back.
std::vector<Correction> heldcorrections(const QString& ownjournal);

// --- the parts, for tests and the fuzzer

enum class JournalName { Day, Month, Corrections, Owner, Other };
// What a name in a machine's folder is; date: the day, or the month's first.
JournalName journalname(const QString& name, QDate& date);

// Cuts bytes handed in chunks into lines without their ends (LF or CR LF).
// A line past limit is handed on as overlong, empty, and never kept whole.
class LineSplitter {
  public:
    explicit LineSplitter(qsizetype limit = journallinelimit) : limit_(limit) {}

    template <class Take> void feed(QByteArrayView chunk, Take&& take) {
        qsizetype pos = 0;
        while (pos < chunk.size()) {
            const void* nl = std::memchr(chunk.data() + pos, '\n', size_t(chunk.size() - pos));
            if (!nl) {
                keep(chunk.sliced(pos));
                return;
            }
            const qsizetype end = static_cast<const char*>(nl) - chunk.data();
            const QByteArrayView piece = chunk.sliced(pos, end - pos);
            if (partial_.isEmpty() && !overlong_) {
                hand(piece, take);
            } else {
                keep(piece);
                finish(take);
            }
            pos = end + 1;
        }
    }
    // The last line, when the bytes did not end with a line end.
    template <class Take> void finish(Take&& take) {
        if (overlong_) take(QByteArrayView(), true);
        else if (!partial_.isEmpty()) hand(partial_, take);
        overlong_ = false;
        partial_.clear();
    }

  private:
    template <class Take> void hand(QByteArrayView line, Take& take) {
        if (line.endsWith('\r')) line.chop(1);
        if (line.size() > limit_) take(QByteArrayView(), true);
        else take(line, false);
    }
    void keep(QByteArrayView piece) {
        if (overlong_) return;
        if (partial_.size() + piece.size() > limit_ + 1) { // its CR may still follow
            overlong_ = true;
            partial_.clear();
            return;
        }
        partial_ += piece;
    }
    qsizetype limit_;
    QByteArray partial_;
    bool overlong_ = false;
};

// One machine's ticks in the order read, as spans: repeated ids dropped,
// held ticks taken back by drops, the day limit kept. A drop reaches back
// into the day before as well.
class SpanBuilder {
  public:
    struct Part {
        int64_t start = 0;
        int32_t offset = 0;
        int64_t seconds = 0;
        int ticks = 0;
        QByteArrayView program, title, child, project; // into the day's texts, or a correction's
        bool corrected = false;
        int64_t end() const { return start + seconds; }
    };
    struct Away {
        int64_t start;
        int32_t offset;
        int64_t seconds;
        QByteArrayView reason;
    };
    struct Day {
        QDate date;
        std::vector<Part> spans;
        std::vector<Away> away;
        // What the spans' texts point into: blocks never moved while kept.
        std::vector<std::unique_ptr<char[]>> texts;
    };

    SpanBuilder(const QDate& today, JournalSkipped& skipped);
    // Starts the next day; the one before the last stays open for drops no longer.
    void beginday(const QDate& day);
    void line(QByteArrayView text, bool overlong);
    // The day before the last, final now; false when none is left.
    bool takeday(Day& out, bool all);

  private:
    struct Held {
        size_t span;
        int64_t start, seconds;
        int64_t nextstart = -1; // the next tick's of its span
        bool first;
    };
    struct Open {
        Day day;
        std::vector<Held> held;
        size_t room = 0;
        char* free = nullptr;
        int64_t credited = 0;
        bool cut = false; // an away line ends the span before it
        QByteArrayView keep(QByteArrayView text);
    };
    void tick(const TickView& t);
    void drop(const TickView& t);
    bool takeback(Open& o, const TickView& t, int64_t& left);
    bool repeated(int64_t id);

    TickParser parser_;
    int64_t today_;
    JournalSkipped& skipped_;
    std::vector<std::pair<int64_t, int64_t>> ids_; // the ids read, as ranges
    std::vector<Open> open_;                       // the day before and the day
};

// The corrections of every machine, applied to a machine's days.
class Corrections {
  public:
    // One corrections file's bytes; later ones are read with it.
    void read(QByteArrayView data, JournalSkipped& skipped);
    // Sorts them the later made last, the undone taken out.
    void settle();
    QStringList hosts() const; // the machines they name
    std::vector<Correction> live() const; // those in force, the later made last
    std::vector<QDate> adddays(const QString& host) const; // the days spans are added to
    // Applies each of host's, in the order made, to its day.
    void apply(const QString& host, SpanBuilder::Day& day) const;

  private:
    struct Kept {
        Correction c;
        int file;
        int64_t from, to, fromday;
        QByteArray program, title, child, project, ofprogram, oftitle, ofchild;
    };
    void applyone(const Kept& k, int64_t daynumber, std::vector<SpanBuilder::Part>& spans) const;
    std::vector<Kept> kept_;
    int files_ = 0;
};
