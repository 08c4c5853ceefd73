/*
 * Reads the journals of one or more machines and hands their spans, absences and month files to a
 * visitor. Reading drives it: it opens the folders, reads and settles every correction, fixes the
 * list of hosts, then takes the machines one by one. For each, SpanBuilder joins tick lines into
 * spans day by day, and Corrections reshapes a finished day just before it is handed on.
 * Corrections must be settled first, since they can add hosts and days that have no file. Texts
 * travel as views into memory owned by the day or by the corrections, so a visitor copies what it
 * keeps. Problems are gathered in JournalSkipped and don't stop the reading.
 */
#include "journal/journalreader.h"

#include "platform/safefolder.h"

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>

namespace {

constexpr int64_t dayseconds = 86400;
constexpr qint64 chunkbytes = qint64(256) << 10;

// Days since 1970-01-01 of a time as it was written (its own offset).
int64_t localday(int64_t epoch, int32_t offset) {
    const int64_t t = epoch + offset;
    // Rounds down for times before 1970 too: a t of -1 gives day -1, where plain division would
    // give 0.
    return t >= 0 ? t / dayseconds : (t - dayseconds + 1) / dayseconds;
}

int64_t daynumber(const QDate& d) {
    return QDate(1970, 1, 1).daysTo(d);
}

bool same(QByteArrayView a, QByteArrayView b) {
    // The test for empty keeps memcmp from being called with a null pointer.
    return a.size() == b.size() && (a.isEmpty() || std::memcmp(a.data(), b.data(), size_t(a.size())) == 0);
}

// A template, so that a span can be compared with a tick line that has the same three views.
template <class A, class B> bool sametask(const A& a, const B& b) {
    return same(a.program, b.program) && same(a.title, b.title) && same(a.child, b.child);
}

QString joined(const QString& folder, const QString& name) {
    return folder.endsWith('/') ? folder + name : folder + "/" + name;
}

// Reads one file of a folder in bounded chunks, each handed to take; what
// keeps it from being read, or read whole, is told in skipped.
void readfile(const SafeFolder& folder, const QString& name, const QString& path,
              JournalSkipped& skipped, Progress* progress,
              const std::function<void(QByteArrayView)>& take) {
    // Counted on opening and again for each chunk, so a watcher sees movement with many small
    // files as well as with a large one.
    if (progress) ++*progress;
    int error = 0;
    const FileHandle file = folder.openread(name, error);
    if (!file.isopen()) {
        // ENOENT is passed over in silence: a machine may have no corrections.csv, and a listed
        // file can be gone by the time it is opened.
        if (error == ELOOP) skipped.notread << path + ": a link, not followed";
        else if (error == EINVAL) skipped.notread << path + ": not a regular file";
        else if (error != ENOENT) skipped.unreadable << path + ": " + qt_error_string(error);
        return;
    }
    bool truncated = false;
    error = readchunks(
        file.fd(), journalfilelimit, chunkbytes,
        [&](QByteArrayView chunk) {
            if (progress) ++*progress;
            take(chunk);
            return true;
        },
        truncated);
    // Chunks handed on before an error stay taken, so a file may be both partly used and reported.
    if (error != 0) skipped.unreadable << path + ": " + qt_error_string(error);
    if (truncated) skipped.cut << path;
}

void readlines(const SafeFolder& folder, const QString& name, const QString& path,
               JournalSkipped& skipped, Progress* progress,
               const std::function<void(QByteArrayView, bool)>& take) {
    // The splitter lives across chunks, as a line may begin in one and end in the next. finish
    // comes once, after the last chunk, also when reading failed.
    LineSplitter split;
    readfile(folder, name, path, skipped, progress, [&](QByteArrayView chunk) { split.feed(chunk, take); });
    split.finish(take);
}

QByteArray readwhole(const SafeFolder& folder, const QString& name, const QString& path,
                     JournalSkipped& skipped, Progress* progress) {
    // Empty both for an empty file and for one that couldn't be opened; the difference shows in
    // skipped.
    QByteArray data;
    readfile(folder, name, path, skipped, progress, [&](QByteArrayView chunk) { data += chunk; });
    return data;
}

// What a folder holds that is not read, said once.
void notjournal(const SafeFolder::Entry& e, const QString& path, JournalSkipped& skipped) {
    switch (e.kind) {
    case SafeFolder::Kind::Link: skipped.notread << path + ": a link, not followed"; break;
    case SafeFolder::Kind::Other: skipped.notread << path + ": not a regular file"; break;
    case SafeFolder::Kind::Folder: skipped.notread << path + ": a folder"; break;
    case SafeFolder::Kind::File: skipped.notread << path + ": not a journal file"; break;
    }
}

// folder is borrowed: the SafeFolder must stay open and in place until the file has been read.
struct DayFile {
    QDate day;
    const SafeFolder* folder = nullptr;
    QString name, path;
};

// One pass over the journal. It holds references to the caller's objects, so it has to be used up
// while they live, as readjournal does with a temporary.
class Reading {
  public:
    Reading(const JournalPlaces& places, const JournalQuery& query, JournalVisitor& visitor,
            QStringList& hosts, JournalSkipped& skipped)
        : places_(places), query_(query), visitor_(visitor), hosts_(hosts), skipped_(skipped) {}

    void run() {
        openfolders();
        readcorrections();
        // The hosts are the history's folders, this machine, and machines named in corrections, so
        // time added for a machine without a folder still shows. The list has to be final before
        // the first readmachine, because visitors get a host as an index into it.
        hosts_ = folders_;
        if (own_.isopen() && !places_.ownhost.isEmpty()) hosts_ << places_.ownhost;
        hosts_ << corrections_.hosts();
        hosts_.sort();
        hosts_.removeDuplicates();
        for (qsizetype i = 0; i < hosts_.size(); ++i)
            if (query_.host.isEmpty() || hosts_[i] == query_.host) readmachine(int(i));
    }

  private:
    bool wanted(const QString& host) const { return query_.host.isEmpty() || host == query_.host; }
    QString historypath(const QString& host) const { return joined(places_.history, host); }

    void openfolders() {
        int error = 0;
        if (!places_.history.isEmpty()) {
            history_ = SafeFolder::open(places_.history, error);
            // A folder that doesn't exist is no error: a machine may have no history or no journal
            // yet.
            if (error != 0 && error != ENOENT)
                skipped_.unreadable << places_.history + ": " + qt_error_string(error);
        }
        if (!places_.ownjournal.isEmpty()) {
            own_ = SafeFolder::open(places_.ownjournal, error);
            if (error != 0 && error != ENOENT)
                skipped_.unreadable << places_.ownjournal + ": " + qt_error_string(error);
        }
        if (!history_.isopen()) return;
        for (const SafeFolder::Entry& e : history_.entries(error)) {
            // Sync tools keep their own hidden folders there.
            if (e.name.startsWith('.')) continue;
            // Only folders count as machines. A link is reported when its name is one the query
            // asks for, otherwise it doesn't bear on the result.
            if (e.kind == SafeFolder::Kind::Folder) folders_ << e.name;
            else if (e.kind == SafeFolder::Kind::Link && wanted(e.name))
                skipped_.notread << historypath(e.name) + ": a link, not followed";
        }
        if (error != 0) skipped_.unreadable << places_.history + ": " + qt_error_string(error);
        folders_.sort();
    }

    bool ownmachine(const QString& host) const {
        // False when the local journal couldn't be opened; this machine's copy in the history is
        // then read like that of any other.
        return own_.isopen() && host == places_.ownhost;
    }

    void readcorrections() {
        // Every machine's file is read even when the query names one host, since a correction
        // names the host it applies to and may stand in another machine's file.
        const auto take = [this](const SafeFolder& f, const QString& path) {
            QByteArray data = readwhole(f, "corrections.csv", joined(path, "corrections.csv"),
                                        skipped_, places_.progress.get());
            corrections_.read(data, skipped_);
        };
        // This machine's are all in its local journal.
        for (const QString& h : folders_) {
            if (ownmachine(h)) continue;
            int error = 0;
            const SafeFolder f = history_.sub(h, false, error);
            if (f.isopen()) take(f, historypath(h));
        }
        if (own_.isopen()) take(own_, places_.ownjournal);
        // Only after the last file: settling removes undone corrections and puts those of all
        // files in one order.
        corrections_.settle();
    }

    // The day files of the range, the month files, and what is not read. The
    // local journal (own) holds no month files, and its hidden files are the writer's.
    void listfolder(const SafeFolder& f, const QString& path, bool days, bool own,
                    std::vector<DayFile>& dayfiles, std::vector<DayFile>& monthfiles) {
        int error = 0;
        for (const SafeFolder::Entry& e : f.entries(error)) {
            QDate date;
            // Both the name and the kind must fit, so a folder named like a day file is reported,
            // not read.
            const JournalName kind = journalname(e.name, date);
            const QString file = joined(path, e.name);
            if (kind == JournalName::Other || e.kind != SafeFolder::Kind::File) {
                if (!(own && e.name.startsWith('.'))) notjournal(e, file, skipped_);
                continue;
            }
            // With days false, as for this machine's history folder, its day files are passed over
            // without a report, because the same days come from the local journal.
            if (kind == JournalName::Day && days && date >= query_.from && date <= query_.to)
                dayfiles.push_back({date, &f, e.name, file});
            // A month counts when any of its days is in the range. 2027-01 is read for a range
            // from 31 January, as 1 February is later than that, but not for one from 1 February.
            if (kind == JournalName::Month && !own && date <= query_.to &&
                date.addMonths(1) > query_.from)
                monthfiles.push_back({date, &f, e.name, file});
        }
        if (error != 0) skipped_.unreadable << path + ": " + qt_error_string(error);
    }

    void readmachine(int host) {
        const QString& h = hosts_[host];
        std::vector<DayFile> dayfiles, monthfiles;
        // Must outlive both lists, whose entries point to it.
        SafeFolder folder;
        if (history_.isopen() && folders_.contains(h)) {
            int error = 0;
            folder = history_.sub(h, false, error);
            if (error == ELOOP) skipped_.notread << historypath(h) + ": a link, not followed";
            else if (error != 0) skipped_.unreadable << historypath(h) + ": " + qt_error_string(error);
        }
        if (folder.isopen())
            listfolder(folder, historypath(h), !ownmachine(h), false, dayfiles, monthfiles);
        if (ownmachine(h)) listfolder(own_, places_.ownjournal, true, true, dayfiles, monthfiles);
        // readdays walks the files and the days side by side, which needs the files in order of
        // day.
        std::sort(dayfiles.begin(), dayfiles.end(),
                  [](const DayFile& a, const DayFile& b) { return a.day < b.day; });
        readdays(host, dayfiles);
        for (const DayFile& m : monthfiles) {
            const QByteArray data = readwhole(*m.folder, m.name, m.path, skipped_, places_.progress.get());
            // Month files go to the visitor as raw bytes, without corrections applied, and an
            // empty or unreadable one is left out.
            if (!data.isEmpty()) visitor_.monthfile(host, m.day, data);
        }
    }

    void readdays(int host, const std::vector<DayFile>& files) {
        // Days with a file, and those a span was added to.
        std::set<QDate> days;
        for (const DayFile& f : files)
            days.insert(f.day);
        // An added span needs its day opened even where the machine recorded nothing.
        for (const QDate& d : corrections_.adddays(hosts_[host]))
            if (d >= query_.from && d <= query_.to) days.insert(d);
        // One builder for each machine, since line ids count per machine and a repeat is to be
        // found across its days.
        SpanBuilder builder(query_.today, skipped_);
        const auto take = [&](QByteArrayView line, bool overlong) { builder.line(line, overlong); };
        auto file = files.begin();
        SpanBuilder::Day done;
        for (const QDate& d : days) {
            builder.beginday(d);
            for (; file != files.end() && file->day == d; ++file)
                readlines(*file->folder, file->name, file->path, skipped_, places_.progress.get(), take);
            // Run after the day's lines are read, this hands on the day before and keeps the
            // newest open. A drop written just after midnight can thus still take back ticks held
            // before it.
            while (builder.takeday(done, false))
                handon(host, done);
        }
        // No more lines can come, so the days still open are handed on too.
        while (builder.takeday(done, true))
            handon(host, done);
    }

    void handon(int host, SpanBuilder::Day& day) {
        // Corrections see the finished spans, after drops were taken back; applied earlier they
        // would change spans that Held entries still refer to by index.
        corrections_.apply(hosts_[host], day);
        SpanView v;
        v.host = host;
        v.day = day.date;
        for (const SpanBuilder::Part& p : day.spans) {
            // A span whose ticks were all taken back stays in the list with 0 seconds, and is left
            // out here.
            if (p.seconds <= 0) continue;
            v.start = p.start;
            v.offset = p.offset;
            v.seconds = p.seconds;
            v.end = p.end();
            // These views are good during the call to the visitor: the next takeday replaces the
            // day and the texts it owns.
            v.program = p.program;
            v.title = p.title;
            v.child = p.child;
            v.project = p.project;
            v.corrected = p.corrected;
            visitor_.span(v);
        }
        for (const SpanBuilder::Away& a : day.away)
            visitor_.away({host, day.date, a.start, a.offset, a.seconds, a.reason});
    }

    const JournalPlaces& places_;
    const JournalQuery& query_;
    JournalVisitor& visitor_;
    QStringList& hosts_;
    JournalSkipped& skipped_;
    SafeFolder history_, own_;
    QStringList folders_;
    Corrections corrections_;
};

// Turns views into values that outlive the reading. It has no handling of month files, so
// readspans returns what day files and corrections give.
class Collect : public JournalVisitor {
  public:
    explicit Collect(JournalRead& out) : out_(out) {}
    // out_.hosts is the same list that Reading fills before the first span, so the index is good
    // here.
    void span(const SpanView& v) override { out_.spans.push_back(spanof(v, out_.hosts)); }
    void away(const AwayView& v) override {
        out_.away.push_back({out_.hosts[v.host],
                             QDateTime::fromSecsSinceEpoch(v.start, Qt::OffsetFromUTC, v.offset),
                             v.seconds, QString::fromUtf8(v.reason)});
    }

  private:
    JournalRead& out_;
};

} // namespace

Span spanof(const SpanView& v, const QStringList& hosts) {
    Span s;
    s.host = hosts[v.host];
    // Built with the offset the line was written with, so the span's date is the local one of its
    // machine.
    s.start = QDateTime::fromSecsSinceEpoch(v.start, Qt::OffsetFromUTC, v.offset);
    s.seconds = v.seconds;
    s.program = QString::fromUtf8(v.program);
    s.title = QString::fromUtf8(v.title);
    s.child = QString::fromUtf8(v.child);
    s.project = QString::fromUtf8(v.project);
    s.corrected = v.corrected;
    return s;
}

// Tells by the name alone what a file is. date has a meaning only when Day or Month is returned.
JournalName journalname(const QString& name, QDate& date) {
    if (name == "corrections.csv") return JournalName::Corrections;
    if (name == ".owner") return JournalName::Owner;
    if (!name.endsWith(".csv")) return JournalName::Other;
    const QStringView stem = QStringView(name).chopped(4);
    // Letting through nothing but digits and dashes keeps other texts away from the date parser;
    // the length then tells a day from a month.
    const bool digits = std::all_of(stem.begin(), stem.end(), [](QChar c) {
        return c == '-' || (c >= '0' && c <= '9');
    });
    if (!digits) return JournalName::Other;
    if (stem.size() == 10) {
        date = QDate::fromString(stem.toString(), Qt::ISODate);
        return date.isValid() && stem[4] == '-' && stem[7] == '-' ? JournalName::Day
                                                                  : JournalName::Other;
    }
    if (stem.size() == 7 && stem[4] == '-') {
        // A month is known by its first day: "2027-01" gives 2027-01-01, which listfolder counts
        // on.
        date = QDate::fromString(stem.toString() + "-01", Qt::ISODate);
        return date.isValid() ? JournalName::Month : JournalName::Other;
    }
    return JournalName::Other;
}

// --- spans

QByteArrayView SpanBuilder::Open::keep(QByteArrayView text) {
    // Copies a text into blocks owned by the day, as the line it came from is gone after the call.
    // Blocks are not resized, so views given out earlier stay good when a new one is added.
    if (text.isEmpty()) return {};
    if (size_t(text.size()) > room) {
        // A block is at least 64 KiB, or as large as a longer text needs. What was left of the old
        // block is not used again.
        room = std::max<size_t>(size_t(text.size()), size_t(64) << 10);
        day.texts.push_back(std::make_unique_for_overwrite<char[]>(room));
        free = day.texts.back().get();
    }
    std::memcpy(free, text.data(), size_t(text.size()));
    const QByteArrayView kept(free, text.size());
    free += text.size();
    room -= size_t(text.size());
    return kept;
}

// Without a valid today the limit is the largest number, so no line counts as being in the future.
SpanBuilder::SpanBuilder(const QDate& today, JournalSkipped& skipped)
    : today_(today.isValid() ? daynumber(today) : INT64_MAX), skipped_(skipped) {}

void SpanBuilder::beginday(const QDate& day) {
    // Days must be begun in ascending order: takeday hands out the front one, and new ticks go to
    // the back.
    open_.emplace_back().day.date = day;
}

bool SpanBuilder::takeday(Day& out, bool all) {
    // Without all, two days must be open, so the newest one stays. The caller repeats the call
    // until it returns false.
    if (open_.size() < (all ? 1u : 2u)) return false;
    out = std::move(open_.front().day);
    open_.erase(open_.begin());
    return true;
}

// Remembers the ids seen as sorted, separate ranges with both ends included, which stay few
// because ids rise by one. Returns true for an id already seen, else records it.
bool SpanBuilder::repeated(int64_t id) {
    // The usual case: the id follows the last one and just extends the last range.
    if (!ids_.empty() && ids_.back().second + 1 == id) {
        ids_.back().second = id;
        return false;
    }
    // The first range beginning after id. Only the range before it can contain id.
    auto next = std::upper_bound(ids_.begin(), ids_.end(), id,
                                 [](int64_t v, const auto& r) { return v < r.first; });
    const bool afterprev = next != ids_.begin();
    if (afterprev && std::prev(next)->second >= id) return true;
    const bool joinprev = afterprev && std::prev(next)->second + 1 == id;
    const bool joinnext = next != ids_.end() && next->first == id + 1;
    // The id closes a gap: with 1 to 5 and 7 to 9 known, 6 makes them 1 to 9, so one range goes.
    if (joinprev && joinnext) {
        std::prev(next)->second = next->second;
        ids_.erase(next);
    } else if (joinprev) {
        std::prev(next)->second = id;
    } else if (joinnext) {
        next->first = id;
    } else {
        ids_.insert(next, {id, id});
    }
    return false;
}

void SpanBuilder::line(QByteArrayView text, bool overlong) {
    TickView t;
    if (open_.empty()) return; // no day begun
    // An overlong line may be incomplete, so it is counted without being parsed.
    if (overlong) {
        ++skipped_.damaged;
        return;
    }
    const LineResult r = parser_.parse(text, t);
    if (r != LineResult::Good) {
        // Blank lines and headings are passed over without being counted.
        if (r == LineResult::Damaged) ++skipped_.damaged;
        return;
    }
    if (repeated(t.id)) {
        ++skipped_.repeated;
        return;
    }
    // Compares local days, each by the offset its line was written with. A tick later today
    // passes.
    if (localday(t.start, t.offset) > today_) {
        ++skipped_.future;
        return;
    }
    if (t.kind == TickKind::Drop) {
        drop(t);
    } else if (t.kind == TickKind::Away) {
        Open& o = open_.back();
        o.day.away.push_back({t.start, t.offset, t.seconds, o.keep(t.title)});
        // The absence cuts the span: the next tick begins a new one even for the same task.
        o.cut = true;
    } else {
        tick(t);
    }
}

void SpanBuilder::tick(const TickView& t) {
    Open& o = open_.back();
    // A tick that would take the day past the limit is left out whole. A drop lowers credited
    // again, so taken back ticks make room.
    if (o.credited + t.seconds > journaldaylimit) {
        ++skipped_.overday;
        return;
    }
    o.credited += t.seconds;
    std::vector<Part>& spans = o.day.spans;
    // A tick joins only the last span, and only when the task is the same and no absence lies
    // between. A pause in time alone doesn't cut.
    const bool joins = !spans.empty() && !o.cut && sametask(spans.back(), t);
    o.cut = false;
    if (joins) {
        Part& p = spans.back();
        p.seconds += t.seconds;
        ++p.ticks;
        // The tick before, when held, learns where its span goes on.
        if (!o.held.empty() && o.held.back().span == spans.size() - 1 && o.held.back().nextstart < 0)
            o.held.back().nextstart = t.start;
    } else {
        spans.push_back({t.start, t.offset, t.seconds, 1, o.keep(t.program), o.keep(t.title),
                         o.keep(t.child), {}, false});
    }
    // first tells that the tick opened its span and nextstart will hold the start of the tick
    // after it, -1 until one joins. takeback needs both to move the span's start.
    if (t.kind == TickKind::Held)
        o.held.push_back({spans.size() - 1, t.start, t.seconds, -1, !joins});
}

void SpanBuilder::drop(const TickView& t) {
    int64_t left = -t.seconds;
    // Oldest day first, with left carried over from one day to the next. What no held tick covers
    // is dropped without a report.
    for (Open& o : open_)
        if (left > 0 && takeback(o, t, left)) return;
}

// Takes the held ticks of t's task from its start back, up to left seconds;
// true when that much was taken.
bool SpanBuilder::takeback(Open& o, const TickView& t, int64_t& left) {
    for (size_t i = 0; i < o.held.size(); ++i) {
        Held& h = o.held[i];
        Part& p = o.day.spans[h.span];
        // Passes over ticks already taken back, those before the drop's start and those of another
        // task.
        if (h.seconds == 0 || h.start < t.start || !sametask(p, t)) continue;
        // A tick may be taken in part: with 30 held and 20 left, it keeps 10 and its span keeps
        // its start.
        const int64_t taken = std::min(h.seconds, left);
        h.seconds -= taken;
        p.seconds -= taken;
        o.credited -= taken;
        left -= taken;
        // With ticks held at 100, 130 and 160 and a drop of 60 seconds from 100, the start moves
        // to 130 and then to 160, and 30 seconds stay. When the last tick goes, the start is left
        // alone and the span has 0 seconds.
        if (h.seconds == 0 && --p.ticks > 0 && h.first && h.nextstart >= 0) {
            // The span now begins at its next tick.
            p.start = h.nextstart;
            for (size_t j = i + 1; j < o.held.size(); ++j)
                if (o.held[j].span == h.span && o.held[j].start == h.nextstart) o.held[j].first = true;
        }
        if (left == 0) return true;
    }
    return false;
}

// --- corrections

void Corrections::read(QByteArrayView data, JournalSkipped& skipped) {
    // For this file alone: each machine numbers its own corrections, so the same id in two files
    // means two corrections.
    QSet<int64_t> ids;
    LineSplitter split;
    const auto take = [&](QByteArrayView line, bool overlong) {
        Correction c;
        const LineResult r = overlong ? LineResult::Damaged : parsecorrection(line, c);
        if (r == LineResult::Damaged) ++skipped.damaged;
        if (r != LineResult::Good) return;
        if (ids.contains(c.id)) {
            ++skipped.repeated;
            return;
        }
        ids.insert(c.id);
        // Keeps the range as Unix seconds and the texts as UTF-8, so that applyone can compare
        // them with spans and lend them out as views. files_ notes which file the id belongs to.
        Kept k{c, files_, c.from.toSecsSinceEpoch(), c.to.toSecsSinceEpoch(),
               localday(c.from.toSecsSinceEpoch(), c.from.offsetFromUtc()),
               c.program.toUtf8(), c.title.toUtf8(), c.child.toUtf8(), c.project.toUtf8(),
               c.ofprogram.toUtf8(), c.oftitle.toUtf8(), c.ofchild.toUtf8()};
        kept_.push_back(std::move(k));
    };
    split.feed(data, take);
    split.finish(take);
    ++files_;
}

void Corrections::settle() {
    // Last first: an undo takes back what it names, unless it was undone itself.
    std::sort(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) {
        // Descending ids put an undo ahead of the earlier line it names. With 5 a task, 6 undoing
        // 5 and 7 undoing 6, 7 cancels 6 before it takes effect, and 5 stays.
        return a.file != b.file ? a.file < b.file : a.c.id > b.c.id;
    });
    std::set<std::pair<int, int64_t>> undone;
    std::vector<Kept> live;
    for (Kept& k : kept_) {
        if (undone.count({k.file, k.c.id})) continue;
        // The file number is part of the key, so an undo reaches only corrections of its own file.
        // Undo lines themselves are not kept.
        if (k.c.action == CorrectionAction::Undo) undone.insert({k.file, k.c.undoes});
        else live.push_back(std::move(k));
    }
    std::stable_sort(live.begin(), live.end(), [](const Kept& a, const Kept& b) {
        // Corrections are applied in this order, each on the result of those before, so the one
        // made last wins. File and id decide between equal times and keep the result the same on
        // every run.
        if (a.c.made != b.c.made) return a.c.made < b.c.made;
        return a.file != b.file ? a.file < b.file : a.c.id < b.c.id;
    });
    kept_ = std::move(live);
}

std::vector<Correction> Corrections::live() const {
    std::vector<Correction> out;
    for (const Kept& k : kept_) out.push_back(k.c);
    return out;
}

QStringList Corrections::hosts() const {
    QStringList out;
    // A host comes from a file's text and is later joined to the history's path, so names with a
    // slash or a leading dot are left out.
    for (const Kept& k : kept_)
        if (!k.c.host.isEmpty() && !k.c.host.contains('/') && !k.c.host.startsWith('.'))
            out << k.c.host;
    return out;
}

std::vector<QDate> Corrections::adddays(const QString& host) const {
    std::vector<QDate> out;
    for (const Kept& k : kept_)
        if (k.c.action == CorrectionAction::Add && k.c.host == host)
            out.push_back(QDate(1970, 1, 1).addDays(k.fromday));
    return out;
}

void Corrections::apply(const QString& host, SpanBuilder::Day& day) const {
    const int64_t d = daynumber(day.date);
    for (const Kept& k : kept_)
        if (k.c.host == host) applyone(k, d, day.spans);
}

void Corrections::applyone(const Kept& k, int64_t daynumber,
                           std::vector<SpanBuilder::Part>& spans) const {
    using Part = SpanBuilder::Part;
    const CorrectionAction action = k.c.action;
    if (action == CorrectionAction::Split) {
        for (size_t i = 0; i < spans.size(); ++i) {
            Part& p = spans[i];
            if (!(p.start < k.from && k.from < p.end())) continue;
            Part after = p;
            after.start = k.from;
            after.seconds = p.end() - k.from;
            p.seconds = k.from - p.start;
            spans.insert(spans.begin() + qsizetype(++i), after);
        }
        return;
    }
    const bool onlyof = (action == CorrectionAction::Task || action == CorrectionAction::NotWork) &&
                        !(k.ofprogram.isEmpty() && k.oftitle.isEmpty() && k.ofchild.isEmpty());
    const auto touched = [&](const Part& p) {
        return p.start < k.to && p.end() > k.from &&
               !(onlyof && !(same(p.program, k.ofprogram) && same(p.title, k.oftitle) &&
                             same(p.child, k.ofchild)));
    };
    const bool adds = action == CorrectionAction::Add && k.fromday == daynumber;
    if (!adds && std::none_of(spans.begin(), spans.end(), touched)) return;
    const auto given = [&](Part& p) {
        p.program = k.program;
        p.title = k.title;
        p.child = k.child;
        p.project = k.project;
        p.corrected = true;
    };
    std::vector<Part> out;
    out.reserve(spans.size() + 2);
    for (const Part& p : spans) {
        if (!touched(p)) {
            out.push_back(p);
            continue;
        }
        if (p.start < k.from) {
            Part before = p;
            before.seconds = k.from - p.start;
            out.push_back(before);
        }
        if (action == CorrectionAction::Task) {
            Part inside = p;
            inside.start = std::max(p.start, k.from);
            inside.seconds = std::min(p.end(), k.to) - inside.start;
            given(inside);
            out.push_back(inside);
        }
        if (p.end() > k.to) {
            Part after = p;
            after.start = k.to;
            after.seconds = p.end() - k.to;
            out.push_back(after);
        }
    }
    if (adds) {
        Part added{k.from, int32_t(k.c.from.offsetFromUtc()), k.to - k.from, 1, {}, {}, {}, {},
                   true};
        given(added);
        const auto at = std::find_if(out.begin(), out.end(),
                                     [&](const Part& p) { return p.start > k.from; });
        out.insert(at, added);
    }
    spans = std::move(out);
}

// --- reading

void readjournal(const JournalPlaces& places, const JournalQuery& query, JournalVisitor& visitor,
                 QStringList& hosts, JournalSkipped& skipped) {
    Reading(places, query, visitor, hosts, skipped).run();
    // In the order of their names, whatever order the folders list them in.
    skipped.notread.sort();
    skipped.unreadable.sort();
}

JournalRead readspans(const JournalPlaces& places, const JournalQuery& query) {
    JournalRead out;
    Collect collect(out);
    readjournal(places, query, collect, out.hosts, out.skipped);
    return out;
}

std::vector<Correction> heldcorrections(const QString& ownjournal) {
    int error = 0;
    const SafeFolder folder = SafeFolder::open(ownjournal, error);
    if (!folder.isopen()) return {};
    JournalSkipped skipped;
    Corrections c;
    c.read(readwhole(folder, "corrections.csv", joined(ownjournal, "corrections.csv"), skipped, nullptr),
           skipped);
    c.settle();
    return c.live();
}
