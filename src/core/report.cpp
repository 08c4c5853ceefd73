#include "core/report.h"

#include "persistence/errorlog.h"
#include "persistence/history.h"
#include "platform/fileio.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Texts read from the files, each kept once, in large blocks: a year of
// lines names tens of thousands of tasks, each its own allocation otherwise.
class Interner {
  public:
    int id(std::string_view key) {
        const auto found = index_.constFind(QByteArrayView(key.data(), qsizetype(key.size())));
        if (found != index_.cend()) return *found;
        const std::string_view kept = keep(key);
        keys_.push_back(kept);
        const int n = int(keys_.size()) - 1;
        index_.insert(QByteArrayView(kept.data(), qsizetype(kept.size())), n);
        return n;
    }
    std::string_view key(int id) const { return keys_[size_t(id)]; }
    // The keys' bytes, to outlive the interner.
    std::shared_ptr<const void> release() {
        return std::make_shared<std::vector<std::unique_ptr<char[]>>>(std::move(blocks_));
    }

  private:
    // Small at first, for the few keys of a report by program or by day.
    static constexpr size_t firstblock = 1 << 12, largestblock = 1 << 20;
    // A block is never moved or freed before the interner, so the views stay valid.
    std::string_view keep(std::string_view key) {
        if (key.size() > room_) {
            const size_t next =
                blocks_.empty() ? firstblock : std::min(2 * lastblock_, largestblock);
            room_ = lastblock_ = std::max(next, key.size());
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(room_));
            free_ = blocks_.back().get();
        }
        std::memcpy(free_, key.data(), key.size());
        const std::string_view kept(free_, key.size());
        free_ += key.size();
        room_ -= key.size();
        return kept;
    }
    QHash<QByteArrayView, int> index_; // open addressing: no allocation a key
    std::vector<std::string_view> keys_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    size_t room_ = 0, lastblock_ = 0;
};

std::string_view view(QByteArrayView v) {
    return {v.data(), size_t(v.size())};
}

QByteArrayView view(std::string_view v) {
    return {v.data(), qsizetype(v.size())};
}

QString text(std::string_view v) {
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// A number as the bytes of a key, and back.
void numberkey(std::string& key, int n) {
    key.assign(reinterpret_cast<const char*>(&n), sizeof n);
}

int keynumber(std::string_view key) {
    int n = 0;
    std::memcpy(&n, key.data(), sizeof n);
    return n;
}

// A task in one key: its program's number, its titles and the length of the
// first at the end, so no title can run into the other.
void taskkey(std::string& key, int program, const historyline& l) {
    const uint32_t n = uint32_t(l.title.size());
    numberkey(key, program);
    key.append(l.title.data(), size_t(l.title.size()));
    key.append(l.child.data(), size_t(l.child.size()));
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
}

struct taskparts {
    int program;
    std::string_view title, child;
};

taskparts parts(std::string_view key) {
    taskparts p;
    uint32_t n = 0;
    p.program = keynumber(key);
    std::memcpy(&n, key.data() + key.size() - sizeof n, sizeof n);
    key = key.substr(sizeof p.program, key.size() - sizeof p.program - sizeof n);
    p.title = key.substr(0, n);
    p.child = key.substr(n);
    return p;
}

struct Sums {
    Interner programs, keys;
    std::vector<qint64> perprogram, perkey;
    std::vector<std::vector<qint64>> dayprogram; // [day][program]
    qint64 total = 0;
    std::string scratch;
    std::vector<std::pair<std::string_view, int>> lastkey; // each program's last key, and its id

    explicit Sums(int days) : dayprogram(size_t(days)) {}

    static void add(std::vector<qint64>& sums, int id, qint64 seconds) {
        if (size_t(id) >= sums.size()) sums.resize(size_t(id) + 1);
        sums[size_t(id)] += seconds;
    }

    void add(const historyline& l, int day, const Grouping& by) {
        const int program = programs.id(view(l.exe));
        add(perprogram, program, l.seconds);
        add(dayprogram[size_t(day)], program, l.seconds);
        total += l.seconds;
        by.key(scratch, {l, program, day});
        add(perkey, keyid(program), l.seconds);
    }

    // A program's lines mostly repeat its last key (by program, always): the
    // hash only where they do not.
    int keyid(int program) {
        if (size_t(program) >= lastkey.size()) lastkey.resize(size_t(program) + 1, {{}, -1});
        auto& [kept, id] = lastkey[size_t(program)];
        if (id < 0 || kept != scratch) {
            id = keys.id(scratch);
            kept = keys.key(id);
        }
        return id;
    }
};

// Reads one month file of a machine into the sums; its skipped lines counted.
void readmonth(const QByteArray& data, const QDate& month, const DateRange& range,
               const QDate& today, const Grouping& by, Sums& sums, Report& r) {
    HistoryReader reader(data, month, today);
    historyline l;
    while (reader.next(l)) {
        if (l.day < range.from || l.day > range.to) continue;
        sums.add(l, int(range.from.daysTo(l.day)), by);
    }
    r.damaged += reader.damaged;
    r.future += reader.future;
}

QStringList machines(const QString& folder) {
    QStringList hosts = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Sync tools keep their own hidden folders there.
    hosts.removeIf([](const QString& h) { return h.startsWith('.'); });
    return hosts;
}

void makerows(Sums& sums, Report& r) {
    const std::vector<qint64>& totals = sums.perkey;
    // Sorted before any text is made: the most time first, then in the
    // order they were first read (a year holds thousands of tasks of one tick).
    std::vector<int> order;
    order.reserve(totals.size());
    for (size_t id = 0; id < totals.size(); ++id)
        if (totals[id] > 0) order.push_back(int(id));
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (totals[size_t(a)] != totals[size_t(b)]) return totals[size_t(a)] > totals[size_t(b)];
        return a < b;
    });
    // Each program's text made once, shared by its rows.
    std::vector<QString> programs(sums.perprogram.size());
    for (size_t p = 0; p < programs.size(); ++p)
        programs[p] = text(sums.programs.key(int(p)));
    const RowNames names{programs, r.from};
    r.rows.reserve(order.size());
    for (const int id : order) {
        ReportRow& row = r.rows.emplace_back();
        row.seconds = totals[size_t(id)];
        r.by->namerow(row, sums.keys.key(id), names);
    }
    if (r.by->before) std::stable_sort(r.rows.begin(), r.rows.end(), r.by->before);
    r.texts = sums.keys.release();
}

void makechart(const Sums& sums, Report& r) {
    std::vector<int> order(sums.perprogram.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (sums.perprogram[size_t(a)] != sums.perprogram[size_t(b)])
            return sums.perprogram[size_t(a)] > sums.perprogram[size_t(b)];
        return sums.programs.key(a) < sums.programs.key(b);
    });
    const size_t shown = std::min(order.size(), size_t(chartprograms));
    std::vector<int> slot(order.size(), int(shown)); // the rest go together
    for (size_t i = 0; i < shown; ++i) {
        slot[size_t(order[i])] = int(i);
        r.chartnames << text(sums.programs.key(order[i]));
    }
    const bool rest = order.size() > shown;
    if (rest) r.chartnames << "Other programs";
    r.perday.assign(sums.dayprogram.size(), std::vector<qint64>(size_t(r.chartnames.size())));
    for (size_t d = 0; d < sums.dayprogram.size(); ++d)
        for (size_t p = 0; p < sums.dayprogram[d].size(); ++p)
            r.perday[d][size_t(slot[p])] += sums.dayprogram[d][p];
}

qint64 roundedminutes(qint64 seconds) {
    return (seconds + 30) / 60;
}

QString plural(int n, const QString& word) {
    return QString::number(n) + " " + word + (n == 1 ? "" : "s");
}

// Columns a text takes in a terminal: wide East Asian characters two,
// combining marks none.
int columns(const QString& s) {
    int width = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        const QChar::Category cat = QChar::category(c);
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing) continue;
        const bool wide = (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) ||
                          (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) ||
                          (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
                          (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x1f300 && c <= 0x1faff) ||
                          (c >= 0x20000 && c <= 0x3fffd);
        width += wide ? 2 : 1;
    }
    return width;
}

// A text cut to at most width columns, "…" where it was cut.
QString fitcolumns(const QString& s, int width) {
    if (columns(s) <= width) return s;
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        const QString next = s.mid(i, n);
        if (columns(out + next) > width - 1) break;
        out += next;
        i += n - 1;
    }
    return out + QChar(0x2026);
}

// A long title would make every line of the table as wide.
constexpr int widestcolumn = 50;

// The lines of a table in columns two blanks apart, the last one (the
// times) aligned at its right edge.
QString aligned(QList<QStringList> table) {
    const qsizetype n = table.first().size();
    std::vector<int> width(static_cast<size_t>(n));
    for (QStringList& cells : table)
        for (qsizetype c = 0; c < n; ++c) {
            if (c + 1 < n) cells[c] = fitcolumns(cells[c], widestcolumn);
            width[size_t(c)] = std::max(width[size_t(c)], columns(cells[c]));
        }
    QString out;
    for (const QStringList& cells : table) {
        for (qsizetype c = 0; c + 1 < n; ++c)
            out += cells[c] + QString(width[size_t(c)] - columns(cells[c]) + 2, ' ');
        out += QString(width.back() - columns(cells.last()), ' ') + cells.last() + "\n";
    }
    return out;
}

} // namespace

const Grouping byprogram{
    .name = "program",
    .label = "Program",
    .columns = {"Program"},
    .key = [](std::string& key, const KeyedLine& l) { numberkey(key, l.program); },
    .namerow = [](ReportRow& row, std::string_view key,
                  const RowNames& names) { row.program = names.programs[size_t(keynumber(key))]; },
    .cells = [](const ReportRow& row) { return QStringList{row.program}; },
};

const Grouping bytask{
    .name = "task",
    .label = "Task",
    .columns = {"Program", "Main title", "Child title"},
    .key = [](std::string& key, const KeyedLine& l) { taskkey(key, l.program, l.line); },
    .namerow =
        [](ReportRow& row, std::string_view key, const RowNames& names) {
            const taskparts p = parts(key);
            row.program = names.programs[size_t(p.program)];
            row.title = view(p.title);
            row.child = view(p.child);
        },
    .cells =
        [](const ReportRow& row) {
            return QStringList{row.program, QString::fromUtf8(row.title),
                               QString::fromUtf8(row.child)};
        },
    // The titles, the dialog's below the window's, then the program.
    .printed = 1,
    .printedbelow = 2,
    .printedunder = 0,
};

const Grouping byday{
    .name = "day",
    .label = "Day",
    .columns = {"Day"},
    .key = [](std::string& key, const KeyedLine& l) { numberkey(key, l.day); },
    .namerow = [](ReportRow& row, std::string_view key,
                  const RowNames& names) { row.day = names.from.addDays(keynumber(key)); },
    .cells = [](const ReportRow& row) { return QStringList{row.day.toString(Qt::ISODate)}; },
    .before = [](const ReportRow& a, const ReportRow& b) { return a.day < b.day; },
};

DateRange namedrange(NamedRange range, const QDate& today, Qt::DayOfWeek firstday) {
    const QDate week = today.addDays(-((today.dayOfWeek() - int(firstday) + 7) % 7));
    const QDate month(today.year(), today.month(), 1);
    switch (range) {
    case NamedRange::Today: return {today, today};
    case NamedRange::Yesterday: return {today.addDays(-1), today.addDays(-1)};
    case NamedRange::ThisWeek: return {week, week.addDays(6)};
    case NamedRange::LastWeek: return {week.addDays(-7), week.addDays(-1)};
    case NamedRange::ThisMonth: return {month, month.addMonths(1).addDays(-1)};
    case NamedRange::LastMonth: return {month.addMonths(-1), month.addDays(-1)};
    }
    return {today, today};
}

std::vector<const Grouping*>& reportgroupings() {
    static std::vector<const Grouping*> table{&byprogram, &bytask, &byday};
    return table;
}

const Grouping* groupingnamed(const QString& name) {
    for (const Grouping* g : reportgroupings())
        if (g->name == name) return g;
    return nullptr;
}

Report makereport(const QString& folder, const DateRange& range, const Grouping& by,
                  const QString& host, const QDate& today, const QString& ownhost,
                  const QMap<QString, QByteArray>& overlay) {
    Report r;
    r.from = range.from;
    r.to = range.to;
    r.by = &by;
    r.host = host;
    r.hosts = machines(folder);
    if (!overlay.isEmpty() && !ownhost.isEmpty() && !r.hosts.contains(ownhost)) {
        r.hosts << ownhost;
        r.hosts.sort();
    }
    Sums sums(int(range.from.daysTo(range.to)) + 1);
    for (const QString& h : r.hosts) {
        if (!host.isEmpty() && h != host) continue;
        for (QDate month(range.from.year(), range.from.month(), 1); month <= range.to;
             month = month.addMonths(1)) {
            const QString name = monthname(month);
            if (h == ownhost && overlay.contains(name)) {
                readmonth(overlay.value(name), month, range, today, by, sums, r);
                continue;
            }
            const QString path = folder + h + "/" + name + ".csv";
            QByteArray data;
            if (const int e = readfile(path, data)) {
                if (e != FileNotFound) r.unreadable << path + ": " + failurereason(e);
                continue;
            }
            readmonth(data, month, range, today, by, sums, r);
        }
    }
    r.total = sums.total;
    makerows(sums, r);
    shareminutes(r.rows);
    makechart(sums, r);
    return r;
}

QString minutestext(qint64 minutes) {
    const qint64 h = minutes / 60, m = minutes % 60;
    QStringList parts;
    if (h > 0) parts << QString::number(h) + (h == 1 ? " hr" : " hrs");
    if (m > 0 || h == 0) parts << QString::number(m) + (m <= 1 ? " min" : " mins");
    return parts.join(' ');
}

QString durationtext(qint64 seconds) {
    return minutestext(roundedminutes(seconds));
}

void shareminutes(std::vector<ReportRow>& rows) {
    qint64 total = 0, whole = 0;
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        total += rows[i].seconds;
        rows[i].minutes = rows[i].seconds / 60;
        whole += rows[i].minutes;
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&rows](size_t a, size_t b) {
        return rows[a].seconds % 60 > rows[b].seconds % 60;
    });
    // Never more than the rows with a remainder: each has less than a minute.
    const qint64 extra = roundedminutes(total) - whole;
    for (qint64 i = 0; i < extra; ++i)
        ++rows[order[size_t(i)]].minutes;
}

QString rangetext(const Report& r) {
    const QString days = r.from == r.to ? r.from.toString(Qt::ISODate)
                                        : r.from.toString(Qt::ISODate) + " to " +
                                              r.to.toString(Qt::ISODate);
    return days + ", " + (r.host.isEmpty() ? QString("all machines") : r.host) + ", by " +
           r.by->name;
}

QString footer(const Report& r) {
    QStringList lines, skipped;
    if (r.damaged > 0) skipped << plural(r.damaged, "damaged line");
    if (r.future > 0) skipped << plural(r.future, "line") + " dated after today";
    if (!skipped.isEmpty()) lines << "Skipped: " + skipped.join(", ") + ".";
    for (const QString& u : r.unreadable)
        lines << "Not read: " + u + ".";
    return lines.join('\n');
}

QStringList reportheadings(const Grouping& by) {
    return by.columns + QStringList{"Time"};
}

QStringList reportcells(const ReportRow& row, const Grouping& by) {
    return by.cells(row) << minutestext(row.minutes);
}

QByteArray reporttext(const Report& r) {
    QString out = "Zarn report: " + rangetext(r) + "\n\n";
    if (r.rows.empty()) {
        out += "No time recorded.\n";
    } else {
        QList<QStringList> table{reportheadings(*r.by)};
        for (const ReportRow& row : r.rows)
            table << reportcells(row, *r.by);
        QStringList total(table.first().size());
        total.first() = "Total";
        total.last() = durationtext(r.total);
        table << total;
        out += aligned(table);
    }
    if (const QString f = footer(r); !f.isEmpty()) out += "\n" + f + "\n";
    return out.toUtf8();
}

QByteArray reportcsv(const Report& r) {
    QByteArray out;
    QStringList headings = reportheadings(*r.by);
    headings.last() = "seconds";
    headings << "time";
    out += headings.join(',').toLower().toUtf8() + "\r\n";
    for (const ReportRow& row : r.rows) {
        const QStringList cells = reportcells(row, *r.by);
        for (qsizetype c = 0; c + 1 < cells.size(); ++c) {
            appendcsvtext(out, cells[c]);
            out += ',';
        }
        out += QByteArray::number(row.seconds) + ',';
        appendcsvtext(out, cells.last());
        out += "\r\n";
    }
    return out;
}

QByteArray reportjson(const Report& r) {
    QJsonArray rows;
    const QStringList keys = [&] {
        QStringList k = reportheadings(*r.by);
        k.removeLast();
        for (QString& s : k)
            s = s.toLower().replace(' ', '_');
        return k;
    }();
    for (const ReportRow& row : r.rows) {
        const QStringList cells = reportcells(row, *r.by);
        QJsonObject o;
        for (qsizetype c = 0; c < keys.size(); ++c)
            o[keys[c]] = cells[c];
        o["seconds"] = double(row.seconds);
        o["time"] = cells.last();
        rows.append(o);
    }
    QJsonObject skipped{{"damaged", r.damaged},
                        {"future", r.future},
                        {"unreadable", QJsonArray::fromStringList(r.unreadable)}};
    QJsonObject doc{{"from", r.from.toString(Qt::ISODate)},
                    {"to", r.to.toString(Qt::ISODate)},
                    {"by", r.by->name},
                    {"host", r.host.isEmpty() ? QJsonValue() : QJsonValue(r.host)},
                    {"hosts", QJsonArray::fromStringList(r.hosts)},
                    {"rows", rows},
                    {"total", QJsonObject{{"seconds", double(r.total)},
                                          {"time", durationtext(r.total)}}},
                    {"skipped", skipped}};
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}
