#include "persistence/history.h"

#include "core/datefmt.h"
#include "core/sampling.h"
#include "core/services.h"
#include "core/state.h"
#include "core/view.h"
#include "persistence/errorlog.h"
#include "platform/clock.h"
#include "platform/fileio.h"
#include "platform/profile.h"
#include "settings/settings.h"

#include <QFileInfo>
#include <QHash>
#include <QSysInfo>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

QString historyfoldersetting;
QString historyhost;
int16_t archivekeepdays = 0;
std::function<void()> historychanged;

const QByteArray historyheading =
    "date,program,main title,child title,seconds,first seen,last seen\r\n";

namespace {

// The longest day: the one the clocks go back an hour.
constexpr int daysseconds = 25 * 3600;

const QByteArrayView headingline = QByteArrayView(historyheading).chopped(2);

// The next line of data from pos, without its line end (LF or CR LF).
bool nextline(QByteArrayView data, qsizetype& pos, QByteArrayView& line) {
    if (pos >= data.size()) return false;
    qsizetype end = data.indexOf('\n', pos);
    if (end < 0) end = data.size();
    line = data.sliced(pos, end - pos);
    if (line.endsWith('\r')) line.chop(1);
    pos = end + 1;
    return true;
}

// Digits at [from, from + n) of text as a number; -1 when any is none.
int digits(QByteArrayView text, qsizetype from, int n) {
    int value = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "hh:mm:ss" as seconds since midnight; -1 when it is no time of day.
int timeofday(QByteArrayView text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return -1;
    const int h = digits(text, 0, 2), m = digits(text, 3, 2), s = digits(text, 6, 2);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
    return h * 3600 + m * 60 + s;
}

// "YYYY-MM-DD"; an invalid date when it is none.
QDate isodate(QByteArrayView text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return {};
    const int y = digits(text, 0, 4), m = digits(text, 5, 2), d = digits(text, 8, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

void appendnumber(QByteArray& out, int value, int width) {
    char buf[8];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        buf[i] = char('0' + value % 10);
    out.append(buf, width);
}

void appendtime(QByteArray& out, int seconds) {
    appendnumber(out, seconds / 3600, 2);
    out += ':';
    appendnumber(out, seconds / 60 % 60, 2);
    out += ':';
    appendnumber(out, seconds % 60, 2);
}

struct dayrow {
    QString exe, title, child;
    int seconds = 0, first = 0, last = 0;
};

// One day of this machine's history as the run changes it.
struct daytable {
    std::vector<dayrow> rows;  // in the order they were first credited
    QHash<QString, int> index; // row of each task
    QByteArray kept;           // the day's damaged lines, written back as they were
};

// A day as its file had it, lines unchanged, until the run changes it.
struct daypart {
    QByteArray raw;
    std::optional<daytable> table;
};

struct monthfile {
    bool loaded = false; // the file's lines are in days
    bool dirty = false;  // days differ from the file
    // The file they were read from, and are written back to: where the log
    // (and the history beside it) moves during the run, the lines of one
    // folder never replace those of another.
    QString path;
    // By day; lines before the first dated one (damaged) under an invalid date, first.
    QMap<QDate, daypart> days;
};

// A credit given after a merge, so that the merge's undo can give it again.
struct credit {
    QString exe, title, child;
    int at = 0;
};

struct undocopy {
    bool active = false;
    QDate day;
    std::optional<daypart> before; // the day as it was; none when it had no lines
    std::vector<credit> since;
};

QMap<QString, monthfile> months; // this machine's, by monthname
bool historyfailing = false;     // a write failed, and the user is or was told
QString untold;                  // what the user is to be told of that failure
undocopy undo;

QString taskkey(const QString& exe, const QString& title, const QString& child) {
    return exe + QChar('\n') + title + QChar('\n') + child;
}

void addrow(daytable& t, const QString& exe, const QString& title, const QString& child,
            int seconds, int first, int last) {
    const QString key = taskkey(exe, title, child);
    const auto found = t.index.constFind(key);
    if (found == t.index.cend()) {
        t.index.insert(key, int(t.rows.size()));
        t.rows.push_back({exe, title, child, seconds, first, last});
        return;
    }
    dayrow& r = t.rows[size_t(*found)];
    r.seconds += seconds;
    r.first = std::min(r.first, first);
    r.last = std::max(r.last, last);
}

// The lines of a day as a table; a line that cannot be read is kept as it was.
daytable readday(QByteArrayView raw, const QDate& day) {
    daytable t;
    HistoryReader reader(raw, day);
    qsizetype pos = 0;
    QByteArrayView text;
    historyline l;
    while (nextline(raw, pos, text)) {
        if (text == headingline) continue;
        const HistoryReader::Result r = reader.parse(text, l);
        if (r == HistoryReader::Good)
            addrow(t, QString::fromUtf8(l.exe), QString::fromUtf8(l.title),
                   QString::fromUtf8(l.child), l.seconds, l.first, l.last);
        else if (r != HistoryReader::Blank)
            t.kept += text.toByteArray() + "\r\n";
    }
    return t;
}

daytable& tableof(monthfile& m, const QDate& day) {
    daypart& p = m.days[day];
    if (!p.table) {
        p.table = readday(p.raw, day);
        p.raw.clear();
    }
    return *p.table;
}

// A file's lines by day: a line goes with the day its date names, a damaged
// one with the line before it.
QMap<QDate, daypart> splitdays(QByteArrayView data, const QDate& month) {
    QMap<QDate, daypart> days;
    QDate current;
    qsizetype pos = 0;
    QByteArrayView text;
    while (nextline(data, pos, text)) {
        if (text == headingline || text.trimmed().isEmpty()) continue;
        const QDate d = isodate(text.first(std::min<qsizetype>(10, text.size())));
        if (d.isValid() && d.year() == month.year() && d.month() == month.month()) current = d;
        QByteArray& raw = days[current].raw;
        raw += text;
        raw += "\r\n";
    }
    return days;
}

QDate firstday(const QString& name) {
    return QDate::fromString(name + "-01", Qt::ISODate);
}

// Reads the month's file under what the run credited before: the file's
// lines first, the run's added to them. 0, or the error number; a file that
// is not there is an empty month.
int loadmonth(const QString& name, monthfile& m) {
    if (m.loaded) return 0;
    QByteArray data;
    const QString path = hostfolder(historyhost) + name + ".csv";
    const int r = readfile(path, data);
    if (r != 0 && r != FileNotFound) return r;
    m.path = path;
    const QDate month = firstday(name);
    QMap<QDate, daypart> days = splitdays(data, month);
    for (auto it = m.days.cbegin(); it != m.days.cend(); ++it) {
        if (!it->table) continue;
        daypart& file = days[it.key()];
        daytable merged = readday(file.raw, it.key());
        for (const dayrow& row : it->table->rows)
            if (row.seconds > 0)
                addrow(merged, row.exe, row.title, row.child, row.seconds, row.first, row.last);
        file.raw.clear();
        file.table = std::move(merged);
    }
    m.days = std::move(days);
    m.loaded = true;
    return 0;
}

QByteArray monthbytes(const monthfile& m) {
    // Made in one piece: a month's file is written at every save.
    qsizetype size = historyheading.size();
    for (const daypart& d : m.days)
        size += d.raw.size() + (d.table ? qsizetype(d.table->rows.size()) * 200 : 0);
    QByteArray out;
    out.reserve(size);
    out += historyheading;
    for (auto it = m.days.cbegin(); it != m.days.cend(); ++it) {
        if (!it->table) {
            out += it->raw;
            continue;
        }
        const QByteArray date = it.key().toString(Qt::ISODate).toLatin1();
        for (const dayrow& r : it->table->rows) {
            if (r.seconds <= 0) continue;
            out += date;
            out += ',';
            appendcsvtext(out, r.exe);
            out += ',';
            appendcsvtext(out, r.title);
            out += ',';
            appendcsvtext(out, r.child);
            out += ',';
            out += QByteArray::number(r.seconds);
            out += ',';
            appendtime(out, r.first);
            out += ',';
            appendtime(out, r.last);
            out += "\r\n";
        }
        out += it->table->kept;
    }
    return out;
}

bool mergekind(UndoKind kind) {
    return kind == UndoConsolidate || kind == UndoConsolidateByTitle ||
           kind == UndoConsolidateByApplication;
}

// Once, until a write works again: at every save it would say the same.
void failed(const QString& path, const QString& why) {
    if (historyfailing) return;
    historyfailing = true;
    const QString first = "Zarn could not write the history file " + path + ": " + why + ".";
    logerror(first);
    untold = first;
}

void changed(monthfile& m) {
    m.dirty = true;
    if (historychanged) historychanged();
}

} // namespace

void appendcsvtext(QByteArray& out, const QString& text) {
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    if (utf8.contains('"'))
        out += QByteArray(utf8).replace("\"", "\"\"");
    else
        out += utf8;
    out += '"';
}

void readhistorysettings(const Profile& ini) {
    historyfoldersetting = cleantitle(ini.string("history", "folder", "")).trimmed();
    const QString host = cleantitle(ini.string("history", "host", "")).trimmed();
    historyhost = foldername(host.isEmpty() ? QSysInfo::machineHostName() : host);
    archivekeepdays = std::max<int16_t>(0, ini.integer("history", "keepdays", 0));
}

QString historyfolder() {
    return historyfoldersetting.isEmpty() ? logfilepath + "history/"
                                          : logdirectory(historyfoldersetting);
}

QString missinghistoryfolder() {
    const QString folder = historyfolder();
    return historyfoldersetting.isEmpty() || isdirectory(folder) ? QString() : folder;
}

QString hostfolder(const QString& host) {
    return historyfolder() + host + "/";
}

QString foldername(const QString& host) {
    QString name = cuttext(host, 100);
    for (QChar& c : name)
        if (c == '/' || c.unicode() < 0x20) c = '_';
    if (name.startsWith('.')) name[0] = '_';
    return name.isEmpty() ? "localhost" : name;
}

QString monthname(const QDate& day) {
    return QString::asprintf("%04d-%02d", day.year(), day.month());
}

HistoryReader::HistoryReader(QByteArrayView data, const QDate& month, const QDate& today)
    : data_(data), year_(month.year()), month_(month.month()), today_(today) {}

bool HistoryReader::field(QByteArrayView text, qsizetype& pos, QByteArrayView& out,
                          QByteArray& scratch) {
    if (pos >= text.size() || text[pos] != '"') {
        qsizetype end = text.indexOf(',', pos);
        if (end < 0) end = text.size();
        out = text.sliced(pos, end - pos);
        pos = end;
        return true;
    }
    const qsizetype start = ++pos;
    bool doubled = false;
    for (;;) {
        const qsizetype quote = text.indexOf('"', pos);
        if (quote < 0) return false; // open to the end of the line: torn
        if (quote + 1 < text.size() && text[quote + 1] == '"') {
            doubled = true;
            pos = quote + 2;
            continue;
        }
        out = text.sliced(start, quote - start);
        pos = quote + 1;
        break;
    }
    if (doubled) {
        scratch = out.toByteArray().replace("\"\"", "\"");
        out = scratch;
    }
    return true;
}

HistoryReader::Result HistoryReader::parse(QByteArrayView text, historyline& line) {
    if (text.trimmed().isEmpty()) return Blank;
    QByteArrayView f[7];
    qsizetype pos = 0;
    for (int i = 0; i < 7; ++i) {
        if (!field(text, pos, f[i], scratch_[i])) return Damaged;
        if (i < 6) {
            if (pos >= text.size() || text[pos] != ',') return Damaged;
            ++pos;
        } else if (pos != text.size()) {
            return Damaged;
        }
    }
    if (f[0] == QByteArrayView(lastdate_, sizeof lastdate_) && lastday_.isValid()) {
        line.day = lastday_;
    } else {
        line.day = isodate(f[0]);
        if (!line.day.isValid() || line.day.year() != year_ || line.day.month() != month_)
            return Damaged;
        std::copy(f[0].begin(), f[0].end(), lastdate_);
        lastday_ = line.day;
    }
    const int seconds = f[4].size() >= 1 && f[4].size() <= 5 ? digits(f[4], 0, int(f[4].size())) : -1;
    line.first = timeofday(f[5]);
    line.last = timeofday(f[6]);
    if (seconds < 0 || seconds > daysseconds || line.first < 0 || line.last < line.first)
        return Damaged;
    line.seconds = seconds;
    line.exe = f[1];
    line.title = f[2];
    line.child = f[3];
    if (today_.isValid() && line.day > today_) return Future;
    return Good;
}

bool HistoryReader::next(historyline& line) {
    QByteArrayView text;
    while (nextline(data_, pos_, text)) {
        if (text == headingline) continue;
        switch (parse(text, line)) {
        case Good: return true;
        case Damaged: ++damaged; break;
        case Future: ++future; break;
        case Blank: break;
        }
    }
    return false;
}

void credithistory(const taskrecord& entry, const QDateTime& when) {
    // A sample that does not say when it was taken is credited now.
    const QDateTime moment = when.isValid() ? when : svc.clock->now();
    const QDate day = moment.date();
    monthfile& m = months[monthname(day)];
    const int at = int(secondsofday(moment));
    addrow(tableof(m, day), entry.taskexe, entry.tasktitle, entry.taskchild, historytick, at, at);
    changed(m);
    if (undo.active && mergekind(undokind) && day == undo.day)
        undo.since.push_back({entry.taskexe, entry.tasktitle, entry.taskchild, at});
}

int takebackhistory(const QDate& day, const QString& title, const QString& child, int seconds) {
    const auto m = months.find(monthname(day));
    if (m == months.end()) return 0;
    const auto d = m->days.find(day);
    if (d == m->days.end() || !d->table) return 0;
    int left = seconds;
    // The latest rows first: those are the ones the last ticks went to.
    for (auto r = d->table->rows.rbegin(); r != d->table->rows.rend() && left > 0; ++r) {
        if (r->title != title || r->child != child) continue;
        const int taken = std::min(left, r->seconds);
        r->seconds -= taken;
        left -= taken;
    }
    if (left != seconds) changed(*m);
    return seconds - left;
}

void mergehistory(const taskrecord& from, const taskrecord& into) {
    const QDate today = svc.clock->now().date();
    const QString name = monthname(today);
    monthfile& m = months[name];
    // A file that cannot be read now: the merge takes what this run credited.
    loadmonth(name, m);
    if (!m.days.contains(today)) return;
    daytable& t = tableof(m, today);
    const auto found = t.index.find(taskkey(from.taskexe, from.tasktitle, from.taskchild));
    if (found == t.index.end()) return;
    dayrow& moved = t.rows[size_t(*found)];
    t.index.erase(found);
    const dayrow was = moved;
    moved.seconds = 0;
    addrow(t, into.taskexe, into.tasktitle, into.taskchild, was.seconds, was.first, was.last);
    changed(m);
}

void keephistoryundo(UndoKind kind) {
    undo = {};
    if (!mergekind(kind)) return;
    const QDate today = svc.clock->now().date();
    const QString name = monthname(today);
    monthfile& m = months[name];
    // Only a copy with the file's lines in it can be put back without losing them.
    if (loadmonth(name, m) != 0) return;
    undo.active = true;
    undo.day = today;
    if (const auto d = m.days.constFind(today); d != m.days.cend()) undo.before = *d;
}

void restorehistoryundo(UndoKind kind) {
    if (!undo.active || !mergekind(kind)) return;
    const auto m = months.find(monthname(undo.day));
    if (m != months.end() && m->loaded) {
        if (undo.before)
            m->days[undo.day] = *undo.before;
        else
            m->days.remove(undo.day);
        for (const credit& c : undo.since)
            addrow(tableof(*m, undo.day), c.exe, c.title, c.child, historytick, c.at, c.at);
        changed(*m);
    }
    undo = {};
}

int savehistory() {
    int failure = 0;
    QString failedpath, why;
    const QString folder = hostfolder(historyhost);
    for (auto it = months.begin(); it != months.end(); ++it) {
        if (!it->dirty) continue;
        // Written back where it was read; a month not read yet goes into the
        // history folder as it is now.
        const QString path = it->loaded ? it->path : folder + it.key() + ".csv";
        const QString host = QFileInfo(path).path();
        int r = makefolder(QFileInfo(host).path());
        if (r == 0) r = makefolder(host);
        if (r == 0) r = loadmonth(it.key(), *it);
        if (r == 0) r = writefileatomic(path, monthbytes(*it));
        if (r == 0) {
            it->dirty = false;
        } else if (failure == 0) {
            failure = r;
            failedpath = path;
            why = failurereason(r);
        }
    }
    // A month the run has left, or whose folder is no longer the history's,
    // is read from its file again if it is needed.
    const QString current = monthname(svc.clock->now().date());
    for (auto it = months.begin(); it != months.end();)
        it = !it->dirty && (it.key() != current || !it->path.startsWith(folder)) ? months.erase(it)
                                                                              : std::next(it);
    if (failure != 0)
        failed(failedpath, why);
    else
        historyfailing = false;
    return failure;
}

void tellhistoryfailure(const QString& log) {
    if (untold.isEmpty()) return;
    const QString text = std::exchange(untold, QString()) + "\r\n" +
                         (log.isEmpty() ? QString() : log + " ") +
                         "The history keeps this run's time in memory and writes it at the next "
                         "save that can; Zarn says this again only after one has.";
    svc.view->message(text, "Zarn", Buttons::Ok, Icon::Exclamation);
}

QMap<QString, QByteArray> unsavedhistory() {
    QMap<QString, QByteArray> out;
    for (auto it = months.begin(); it != months.end(); ++it) {
        if (!it->dirty) continue;
        // A file that cannot be read is left to the report to tell of; one
        // whose folder is not there holds nothing yet.
        const int r = loadmonth(it.key(), *it);
        if (r == 0 || r == PathNotFound || r == DriveNotAvailable)
            out.insert(it.key(), monthbytes(*it));
    }
    return out;
}

void resethistory() {
    historyfoldersetting.clear();
    historyhost.clear();
    archivekeepdays = 0;
    months.clear();
    historyfailing = false;
    untold.clear();
    undo = {};
}
