#include "core/report.h"

#include "core/bounded.h"
#include "core/sampling.h"
#include "persistence/history.h"
#include "platform/fileio.h"
#include "platform/desktop.h"
#include "projects/rulesfile.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

// A key of the interner, hashed by the standard library's hash of bytes,
// several times faster than Qt's for keys of tens of bytes.
struct InternKey {
    std::string_view bytes;
    bool operator==(const InternKey& o) const { return bytes == o.bytes; }
};

size_t qHash(const InternKey& k, size_t seed) {
    return std::hash<std::string_view>{}(k.bytes) ^ seed;
}

// Texts read from the files, each kept once, in large blocks: a year of
// lines names tens of thousands of tasks, each its own allocation otherwise.
class Interner {
  public:
    int id(std::string_view key) {
        const auto found = index_.constFind(InternKey{key});
        if (found != index_.cend()) return *found;
        const std::string_view kept = keep(key);
        keys_.push_back(kept);
        const int n = int(keys_.size()) - 1;
        index_.insert(InternKey{kept}, n);
        return n;
    }
    // A key kept without a look for it: a row by span is one whatever it holds.
    int append(std::string_view key) {
        keys_.push_back(keep(key));
        return int(keys_.size()) - 1;
    }
    std::string_view key(int id) const { return keys_[size_t(id)]; }
    int size() const { return int(keys_.size()); }
    // The keys' bytes, to outlive the interner.
    std::shared_ptr<const void> release() {
        return std::make_shared<std::vector<std::unique_ptr<char[]>>>(std::move(blocks_));
    }

  private:
    // Small at first, for the few keys of a report by program or by day.
    static constexpr size_t firstblock = 1 << 12, largestblock = 1 << 20;
    // A block is never moved or freed before the interner, so the views stay valid.
    std::string_view keep(std::string_view key) {
        // An empty key (a span added without a program) needs no bytes, and
        // memcpy no null pointer before the first block.
        if (key.empty()) return {};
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
    QHash<InternKey, int> index_; // open addressing: no allocation a key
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
void taskkey(std::string& key, int program, const SpanView& l) {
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

// A row of a report by span, until its texts are made.
struct SpanRow {
    int key, host;
    int64_t start, end;
    int32_t offset;
    qint64 seconds;
};

// How a redacted line keeps its project: the project's name as its main
// title, this as its child title.

// A span's project and tags, worked out once per distinct task.
struct Placed {
    int project;
    std::vector<int> tags; // none: the report's "(no tag)"
    bool redacted = false; // by a rule made after its lines were written
};

// Gives spans their projects: by their corrections, by a redacted line's
// main title, or by the rules' first match; a task's answer kept by its text.
class Placing {
  public:
    Placing(const ReportProjects& p, const QStringList& hosts) : p_(p), hosts_(hosts) {
        if (!p_.rules) p_.rules = std::make_shared<ProjectRules>();
        notag_ = tags.id(view(QByteArrayView("(no tag)")));
        if (!p.only.isEmpty()) only_ = projects.id(view(QByteArrayView(p.only.toUtf8())));
    }
    // The span's place; nullptr: not in the report (another project's).
    const Placed* place(const SpanView& s, std::string_view program, int number) {
        const bool named = !s.project.isEmpty() || s.child == QByteArrayView(redactedmark);
        const QByteArrayView project = !s.project.isEmpty() ? s.project : s.title;
        key_.assign(1, named ? 'p' : 't');
        if (named) {
            key_.append(project.data(), size_t(project.size()));
        } else {
            key_.append(reinterpret_cast<const char*>(&s.host), sizeof s.host);
            taskkey(key_, program, s);
        }
        const int id = cache_.id(key_);
        if (size_t(id) == placed_.size())
            placed_.push_back(named ? byname(text(view(project))) : bymatch(s, program, number));
        const Placed* p = placed_[size_t(id)];
        return only_ >= 0 && p->project != only_ ? nullptr : p;
    }
    std::vector<RuleProblem> problems() const { return p_.rules->problems(); }
    // Whether a rule redacts the span's task now, whatever project it was given.
    bool redacts(const SpanView& s, std::string_view program) {
        if (s.child == QByteArrayView(redactedmark)) return false; // redacted as it was written
        const QString exe = text(program), title = QString::fromUtf8(s.title),
                      child = QString::fromUtf8(s.child);
        return p_.rules->match({exe, title, child, hosts_[s.host]}, memo_).action == RuleAction::Redact;
    }
    // As exported: none for no project or no tag.
    QString projectname(const Placed& p) const {
        const QString name = text(projects.key(p.project));
        return name == uncategorised ? QString() : name;
    }
    QStringList tagnames(const Placed& p) const {
        QStringList out;
        for (const int t : p.tags)
            if (t != notag_) out << text(tags.key(t));
        return out;
    }
    Interner projects, tags;

  private:
    static void taskkey(std::string& key, std::string_view program, const SpanView& s) {
        for (const std::string_view part : {program, view(s.title), view(s.child)}) {
            const uint32_t n = uint32_t(part.size());
            key.append(reinterpret_cast<const char*>(&n), sizeof n);
            key.append(part);
        }
    }
    const Placed* placed(const QString& project, const QStringList& tagnames, bool redacted = false) {
        Placed& p = kinds_.emplace_back(
            Placed{projects.id(view(QByteArrayView(project.toUtf8()))), {}, redacted});
        for (const QString& t : tagnames)
            p.tags.push_back(tags.id(view(QByteArrayView(t.toUtf8()))));
        if (p.tags.empty()) p.tags.push_back(notag_);
        return &p;
    }
    const Placed* byname(const QString& project) { return placed(project, p_.rules->tags(project)); }
    const Placed* bymatch(const SpanView& s, std::string_view program, int number) {
        // A program's text made once: it has thousands of tasks.
        if (size_t(number) >= exes_.size()) exes_.resize(size_t(number) + 1);
        QString& exe = exes_[size_t(number)];
        if (exe.isNull()) exe = text(program);
        const QString title = QString::fromUtf8(s.title), child = QString::fromUtf8(s.child);
        const ProjectRules::Match m = p_.rules->match({exe, title, child, hosts_[s.host]}, memo_);
        // Each rule's place made once: the texts of many tasks are one rule's.
        if (size_t(m.rule + 1) >= ofrule_.size()) ofrule_.resize(size_t(m.rule + 2));
        const Placed*& p = ofrule_[size_t(m.rule + 1)];
        if (!p) p = placed(m.project, m.tags, m.action == RuleAction::Redact);
        return p;
    }
    ReportProjects p_;
    const QStringList& hosts_;
    Interner cache_;
    ProjectRules::Memo memo_;
    std::deque<Placed> kinds_;          // each rule's and each name's, kept in place
    std::vector<const Placed*> placed_; // by the task's number in the cache
    std::vector<const Placed*> ofrule_; // by rule, none matching first
    std::vector<QString> exes_;         // by the program's number
    std::string key_;
    int notag_ = 0, only_ = -1;
};

struct Sums {
    Interner programs, keys;
    std::vector<qint64> perkey;
    // The chart's sums, of programs or (by project) projects.
    std::vector<qint64> perchart;
    std::vector<std::vector<qint64>> daychart; // [day][program or project]
    std::vector<SpanRow> spans;
    qint64 total = 0;
    std::string scratch;
    std::vector<std::pair<std::string_view, int>> lastkey; // each key's last, by its first number
    std::optional<Placing> placing; // only when the report needs projects

    Sums(int days, const Report& r, const ReportProjects& projects) : daychart(size_t(days)) {
        if (r.by->eachtag || r.by->chartprojects || !projects.only.isEmpty())
            placing.emplace(projects, r.hosts);
    }

    static void add(std::vector<qint64>& sums, int id, qint64 seconds) {
        if (size_t(id) >= sums.size()) sums.resize(size_t(id) + 1);
        sums[size_t(id)] += seconds;
    }

    void add(const SpanView& s, int day, const Grouping& by) {
        const int program = programs.id(view(s.program));
        const Placed* placed = placing ? placing->place(s, programs.key(program), program) : nullptr;
        if (placing && !placed) return;
        const int project = placed ? placed->project : -1;
        const int chart = by.chartprojects ? project : program;
        add(perchart, chart, s.seconds);
        add(daychart[size_t(day)], chart, s.seconds);
        total += s.seconds;
        if (by.eachtag) {
            for (const int tag : placed->tags) {
                by.key(scratch, {s, program, day, tag});
                add(perkey, keyid(tag), s.seconds);
            }
            return;
        }
        by.key(scratch, {s, program, day, project});
        if (by.eachspan)
            spans.push_back({keys.append(scratch), s.host, s.start, s.end, s.offset, s.seconds});
        else
            add(perkey, keyid(program), s.seconds);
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

// The journal's spans and the old month files' day totals, summed as they come.
class Summing : public JournalVisitor {
  public:
    Summing(Sums& sums, Report& r, const QDate& today) : sums_(sums), r_(r), today_(today) {}

    void span(const SpanView& s) override {
        if (s.day >= r_.from && s.day <= r_.to) sums_.add(s, int(r_.from.daysTo(s.day)), *r_.by);
    }

    void monthfile(int host, const QDate& month, QByteArrayView data) override {
        HistoryReader reader(data, month, today_);
        historyline l;
        SpanView s;
        s.host = host;
        s.total = true;
        int64_t midnight = 0;
        while (reader.next(l)) {
            if (l.day < r_.from || l.day > r_.to) continue;
            // The local time zone asked once a day, not once a line.
            if (l.day != s.day) {
                const QDateTime m(l.day, QTime(0, 0));
                s.day = l.day;
                midnight = m.toSecsSinceEpoch();
                s.offset = m.offsetFromUtc();
            }
            s.start = midnight + l.first;
            s.end = midnight + std::max(l.first, l.last);
            s.seconds = l.seconds;
            s.program = l.exe;
            s.title = l.title;
            s.child = l.child;
            sums_.add(s, int(r_.from.daysTo(l.day)), *r_.by);
        }
        r_.skipped.damaged += reader.damaged;
        r_.skipped.future += reader.future;
    }

  private:
    Sums& sums_;
    Report& r_;
    QDate today_;
};

// Each span of the range's days as exported, its project and tags given.
class Exporting : public JournalVisitor {
  public:
    Exporting(Report& r, const ReportProjects& projects, std::vector<ExportSpan>& out)
        : r_(r), placing_(projects, r.hosts), out_(out) {}

    void span(const SpanView& s) override {
        if (s.day < r_.from || s.day > r_.to) return;
        const int program = programs_.id(view(s.program));
        const Placed* p = placing_.place(s, programs_.key(program), program);
        if (!p) return;
        ExportSpan e{spanof(s, r_.hosts), placing_.projectname(*p), placing_.tagnames(*p)};
        // As the tick writes a redacted task: its project's name for its titles.
        if (p->redacted || (!s.project.isEmpty() && placing_.redacts(s, programs_.key(program)))) {
            e.span.title = e.project;
            e.span.child = QString::fromLatin1(redactedmark);
        }
        out_.push_back(std::move(e));
    }
    std::vector<RuleProblem> problems() const { return placing_.problems(); }

  private:
    Report& r_;
    Placing placing_;
    Interner programs_;
    std::vector<ExportSpan>& out_;
};

std::vector<QString> texts(const Interner& keys) {
    std::vector<QString> out(size_t(keys.size()));
    for (size_t k = 0; k < out.size(); ++k)
        out[k] = text(keys.key(int(k)));
    return out;
}

// The texts rows are named by, each made once and shared by its rows.
struct Names {
    std::vector<QString> programs, projects, tags;
    explicit Names(const Sums& sums) : programs(texts(sums.programs)) {
        if (!sums.placing) return;
        projects = texts(sums.placing->projects);
        tags = texts(sums.placing->tags);
    }
    RowNames of(const Report& r) const { return {programs, r.from, r.by->eachtag ? tags : projects}; }
};

// By span: a row each, in the order of their starts.
void makespanrows(Sums& sums, Report& r) {
    std::stable_sort(sums.spans.begin(), sums.spans.end(),
                     [](const SpanRow& a, const SpanRow& b) { return a.start < b.start; });
    const Names texts(sums);
    const RowNames names = texts.of(r);
    auto times = std::make_shared<std::vector<SpanTimes>>();
    times->reserve(sums.spans.size());
    r.rows.reserve(sums.spans.size());
    for (const SpanRow& s : sums.spans) {
        ReportRow& row = r.rows.emplace_back();
        r.by->namerow(row, sums.keys.key(s.key), names);
        row.span = &times->emplace_back(SpanTimes{r.hosts[s.host], s.start, s.end, s.offset});
        row.seconds = s.seconds;
    }
    r.spans = std::move(times);
    std::vector<SpanRow>().swap(sums.spans);
    r.texts = sums.keys.release();
}

void makerows(Sums& sums, Report& r) {
    if (r.by->eachspan) return makespanrows(sums, r);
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
    const Names texts(sums);
    const RowNames names = texts.of(r);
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
    const Interner& keys = r.by->chartprojects ? sums.placing->projects : sums.programs;
    // A program of another project's spans only (--project) has no time.
    std::vector<int> order;
    for (size_t k = 0; k < sums.perchart.size(); ++k)
        if (sums.perchart[k] != 0) order.push_back(int(k));
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (sums.perchart[size_t(a)] != sums.perchart[size_t(b)])
            return sums.perchart[size_t(a)] > sums.perchart[size_t(b)];
        return keys.key(a) < keys.key(b);
    });
    const size_t shown = std::min(order.size(), size_t(chartprograms));
    std::vector<int> slot(sums.perchart.size(), int(shown)); // the rest go together
    for (size_t i = 0; i < shown; ++i) {
        slot[size_t(order[i])] = int(i);
        r.chartnames << text(keys.key(order[i]));
    }
    const bool rest = order.size() > shown;
    if (rest)
        r.chartnames << (r.by->chartprojects ? QT_TRANSLATE_NOOP("ReportChart", "Other projects")
                                             : QT_TRANSLATE_NOOP("ReportChart", "Other programs"));
    r.perday.assign(sums.daychart.size(), std::vector<qint64>(size_t(r.chartnames.size())));
    for (size_t d = 0; d < sums.daychart.size(); ++d)
        for (size_t p = 0; p < sums.daychart[d].size(); ++p)
            // No slot for one of no time, when nothing else is "other".
            if (size_t(slot[p]) < r.perday[d].size()) r.perday[d][size_t(slot[p])] += sums.daychart[d][p];
}

qint64 roundedminutes(qint64 seconds) {
    return (seconds + 30) / 60;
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

// A table in columns two blanks apart, the last one (the times) aligned at
// its right edge. Each cell is made UTF-8 once and kept in one buffer until
// the widths are known; a cell of plain ASCII is as wide as it is long.
class TextTable {
  public:
    void add(const QStringList& cells) {
        if (width_.empty()) width_.resize(size_t(cells.size()));
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const qsizetype from = bytes_.size();
            bytes_ += cells[c].toUtf8();
            int w = textcolumns(QByteArrayView(bytes_).sliced(from), cells[c]);
            if (c + 1 < cells.size() && w > widestcolumn) {
                const QString cut = fitcolumns(cells[c], widestcolumn);
                bytes_.truncate(from);
                bytes_ += cut.toUtf8();
                w = columns(cut);
            }
            cells_.push_back({bytes_.size(), w});
            width_[size_t(c)] = std::max(width_[size_t(c)], w);
        }
    }
    void write(QByteArray& out) const {
        const size_t n = width_.size();
        out.reserve(out.size() + bytes_.size() + qsizetype(cells_.size() / n) *
                                                     std::accumulate(width_.begin(), width_.end(), 2 * qsizetype(n)));
        qsizetype from = 0;
        for (size_t i = 0; i < cells_.size(); ++i) {
            const size_t c = i % n;
            const QByteArrayView cell = QByteArrayView(bytes_).sliced(from, cells_[i].end - from);
            const qsizetype pad = width_[c] - cells_[i].width;
            if (c + 1 < n) {
                out += cell;
                out.append(pad + 2, ' ');
            } else {
                out.append(pad, ' ');
                out += cell;
                out += '\n';
            }
            from = cells_[i].end;
        }
    }

  private:
    static int textcolumns(QByteArrayView utf8, const QString& text) {
        const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char b) { return b >= 0; });
        return ascii ? int(utf8.size()) : columns(text);
    }
    struct Cell {
        qsizetype end;
        int width;
    };
    QByteArray bytes_;
    std::vector<Cell> cells_;
    std::vector<int> width_;
};

} // namespace

const Grouping byprogram{
    .name = "program",
    .label = QT_TRANSLATE_NOOP("Report", "Program"),
    .columns = {QT_TRANSLATE_NOOP("Report", "Program")},
    .key = [](std::string& key, const KeyedSpan& l) { numberkey(key, l.program); },
    .namerow = [](ReportRow& row, std::string_view key,
                  const RowNames& names) { row.program = names.programs[size_t(keynumber(key))]; },
    .cells = [](const ReportRow& row) { return QStringList{row.program}; },
};

namespace {

void tasknames(ReportRow& row, std::string_view key, const RowNames& names) {
    const taskparts p = parts(key);
    row.program = names.programs[size_t(p.program)];
    row.title = view(p.title);
    row.child = view(p.child);
}

QString isotext(int64_t epoch, int32_t offset) {
    return isotimetext(QDateTime::fromSecsSinceEpoch(epoch, Qt::OffsetFromUTC, offset));
}

} // namespace

const Grouping bytask{
    .name = "task",
    .label = QT_TRANSLATE_NOOP("Report", "Task"),
    .columns = {QT_TRANSLATE_NOOP("Report", "Program"), QT_TRANSLATE_NOOP("Report", "Main title"),
                QT_TRANSLATE_NOOP("Report", "Child title")},
    .key = [](std::string& key, const KeyedSpan& l) { taskkey(key, l.program, l.span); },
    .namerow = tasknames,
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
    .label = QT_TRANSLATE_NOOP("Report", "Day"),
    .columns = {QT_TRANSLATE_NOOP("Report", "Day")},
    .key = [](std::string& key, const KeyedSpan& l) { numberkey(key, l.day); },
    .namerow = [](ReportRow& row, std::string_view key,
                  const RowNames& names) { row.day = names.from.addDays(keynumber(key)); },
    .cells = [](const ReportRow& row) { return QStringList{row.day.toString(Qt::ISODate)}; },
    .before = [](const ReportRow& a, const ReportRow& b) { return a.day < b.day; },
};

const Grouping byspan{
    .name = "span",
    .label = QT_TRANSLATE_NOOP("Report", "Span"),
    .columns = {QT_TRANSLATE_NOOP("Report", "Start"), QT_TRANSLATE_NOOP("Report", "End"),
                QT_TRANSLATE_NOOP("Report", "Machine"), QT_TRANSLATE_NOOP("Report", "Program"),
                QT_TRANSLATE_NOOP("Report", "Main title"),
                QT_TRANSLATE_NOOP("Report", "Child title")},
    .key = [](std::string& key, const KeyedSpan& l) { taskkey(key, l.program, l.span); },
    .namerow = tasknames,
    .cells =
        [](const ReportRow& row) {
            const SpanTimes& t = *row.span;
            return QStringList{isotext(t.start, t.offset), isotext(t.end, t.offset), t.host,
                               row.program,
                               QString::fromUtf8(row.title),
                               QString::fromUtf8(row.child)};
        },
    // The rows come in the order of their starts.
    .printed = 4,
    .printedbelow = 5,
    .printedunder = 0,
    .eachspan = true,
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

namespace {

// By a name each span is given: its project, or each of its tags.
Grouping bygroup(const QString& label, bool tags) {
    return {
        .name = label.toLower(),
        .label = label,
        .columns = {label},
        .key = [](std::string& key, const KeyedSpan& l) { numberkey(key, l.group); },
        .namerow = [](ReportRow& row, std::string_view key,
                      const RowNames& names) { row.group = names.groups[size_t(keynumber(key))]; },
        .cells = [](const ReportRow& row) { return QStringList{row.group}; },
        .eachtag = tags,
        .chartprojects = !tags,
    };
}

} // namespace

const Grouping byproject = bygroup(QT_TRANSLATE_NOOP("Report", "Project"), false),
               bytag = bygroup(QT_TRANSLATE_NOOP("Report", "Tag"), true);

std::vector<const Grouping*>& reportgroupings() {
    static std::vector<const Grouping*> table{&byprogram, &bytask, &byday, &byspan, &byproject, &bytag};
    return table;
}

const Grouping* groupingnamed(const QString& name) {
    for (const Grouping* g : reportgroupings())
        if (g->name == name) return g;
    return nullptr;
}

JournalPlaces reportplaces() {
    return {historyfolder(), statedirectory() + "/journal", historyhost};
}

namespace {

// A folder that does not answer: this machine's own journal alone, at once.
template <class T>
T ownedread(BoundedRead& reads, JournalPlaces places, const std::function<T(const JournalPlaces&)>& read,
            bool& hung) {
    places.progress = std::make_shared<Progress>(0);
    std::optional<T> r = reads.run<T>([places, read] { return read(places); }, places.progress);
    places.progress.reset();
    hung = !r;
    if (r) return std::move(*r);
    places.history.clear();
    return read(places);
}

} // namespace

std::shared_ptr<const ProjectRules> currentrules(const QString& historyfolder) {
    const RulesText t = readrules(historyfolder, statedirectory(), false);
    return std::make_shared<const ProjectRules>(ProjectRules::parse(t.text));
}

namespace {

// make's report of the folder, read as ownedread reads; make holds copies
// alone, as the thread may outlive the call.
FolderReport folderread(BoundedRead& reads,
                        const std::function<void(FolderReport&, const JournalPlaces&)>& make) {
    // Where the settings name a folder of their own, it may not be mounted.
    const QString named = historyfoldersetting.isEmpty() ? QString() : historyfolder();
    const auto read = [named, make](const JournalPlaces& p) {
        FolderReport f;
        make(f, p);
        if (!p.history.isEmpty() && !named.isEmpty() && !isdirectory(named)) f.missing = named;
        return f;
    };
    bool hung = false;
    FolderReport out = ownedread<FolderReport>(reads, reportplaces(), read, hung);
    if (hung) out.hung = historyfolder();
    return out;
}

} // namespace

FolderReport folderreport(const DateRange& range, const Grouping& by, const QString& host,
                          const QDate& today, const QString& project) {
    static BoundedRead reads;
    const Grouping* g = &by;
    return folderread(reads, [range, g, host, today, project](FolderReport& f, const JournalPlaces& p) {
        // A folder that hangs was given up on: the copy of the rules instead.
        f.report = makereport(p, range, *g, host, today, {currentrules(p.history), project});
    });
}

FolderReport folderexport(const DateRange& range, const QString& host, const QDate& today,
                          const QString& project) {
    static BoundedRead reads;
    const Pace pace{historytick, samplinginterval()};
    return folderread(reads, [range, host, today, project, pace](FolderReport& f, const JournalPlaces& p) {
        f.report = makeexport(p, range, host, today, {currentrules(p.history), project}, pace, f.spans);
    });
}

JournalRead folderspans(const JournalQuery& query, QString& hung) {
    static BoundedRead reads;
    bool late = false;
    JournalRead r = ownedread<JournalRead>(
        reads, reportplaces(), [query](const JournalPlaces& p) { return readspans(p, query); }, late);
    hung = late ? historyfolder() : QString();
    return r;
}

Report makereport(const JournalPlaces& places, const DateRange& range, const Grouping& by,
                  const QString& host, const QDate& today, const ReportProjects& projects) {
    Report r;
    r.from = range.from;
    r.to = range.to;
    r.by = &by;
    r.host = host;
    r.project = projects.only;
    Sums sums(int(range.from.daysTo(range.to)) + 1, r, projects);
    Summing summing(sums, r, today);
    readjournal(places, {range.from, range.to, host, today}, summing, r.hosts, r.skipped);
    r.total = sums.total;
    r.overtotal = std::accumulate(sums.perkey.begin(), sums.perkey.end(), qint64(0)) > r.total;
    if (sums.placing) r.ruleproblems = sums.placing->problems();
    makerows(sums, r);
    shareminutes(r.rows);
    makechart(sums, r);
    return r;
}

Report makeexport(const JournalPlaces& places, const DateRange& range, const QString& host,
                  const QDate& today, const ReportProjects& projects, const Pace& pace,
                  std::vector<ExportSpan>& spans) {
    Report r;
    r.from = range.from;
    r.to = range.to;
    r.host = host;
    r.project = projects.only;
    spans.clear();
    Exporting exporting(r, projects, spans);
    readjournal(places, {range.from, range.to, host, today}, exporting, r.hosts, r.skipped);
    r.ruleproblems = exporting.problems();
    spans = mergespans(std::move(spans), pace);
    return r;
}

namespace {

// Hours and minutes in the words for one hour, hours, one minute (or none)
// and minutes.
QString hoursminutes(qint64 minutes, const std::array<QString, 4>& words) {
    const qint64 h = minutes / 60, m = minutes % 60;
    QStringList parts;
    if (h > 0) parts << words[h == 1 ? 0 : 1].arg(h);
    if (m > 0 || h == 0) parts << words[m <= 1 ? 2 : 3].arg(m);
    return parts.join(' ');
}

} // namespace

QString minutestext(qint64 minutes) {
    return hoursminutes(minutes, {"%1 hr", "%1 hrs", "%1 min", "%1 mins"});
}

QString durationtext(qint64 seconds) {
    return minutestext(roundedminutes(seconds));
}

QString plural(qint64 n, const QString& one, const QString& many) {
    return (n == 1 ? one : many).arg(n);
}

QString shownminutes(qint64 minutes) {
    return hoursminutes(minutes, {QCoreApplication::translate("Duration", "%1 hr"),
                                  QCoreApplication::translate("Duration", "%1 hrs"),
                                  QCoreApplication::translate("Duration", "%1 min"),
                                  QCoreApplication::translate("Duration", "%1 mins")});
}

QString shownduration(qint64 seconds) {
    return shownminutes(roundedminutes(seconds));
}

void shareminutes(std::vector<ReportRow>& rows) {
    qint64 total = 0, whole = 0;
    // The rows by their remainders, the largest first, each in the rows'
    // order: counted, as a year by span holds a million rows.
    std::array<size_t, 61> from{};
    for (ReportRow& row : rows) {
        total += row.seconds;
        row.minutes = row.seconds / 60;
        whole += row.minutes;
        ++from[size_t(60 - row.seconds % 60)];
    }
    std::partial_sum(from.begin(), from.end(), from.begin());
    std::vector<size_t> order(rows.size());
    for (size_t i = rows.size(); i-- > 0;)
        order[--from[size_t(60 - rows[i].seconds % 60)]] = i;
    // Never more than the rows with a remainder: each has less than a minute.
    const qint64 extra = roundedminutes(total) - whole;
    for (qint64 i = 0; i < extra; ++i)
        ++rows[order[size_t(i)]].minutes;
}

QString rangetext(const Report& r) {
    const QString days = r.from == r.to ? r.from.toString(Qt::ISODate)
                                        : r.from.toString(Qt::ISODate) + " to " +
                                              r.to.toString(Qt::ISODate);
    return days + ", " + (r.host.isEmpty() ? QString("all machines") : r.host) +
           (r.project.isEmpty() ? QString() : ", project " + r.project) + ", by " + r.by->name;
}

QString footer(const Report& r) {
    const JournalSkipped& k = r.skipped;
    QStringList lines, skipped;
    if (k.damaged > 0)
        skipped << plural(k.damaged, QCoreApplication::translate("Report", "%1 damaged line"),
                          QCoreApplication::translate("Report", "%1 damaged lines"));
    if (k.repeated > 0)
        skipped << plural(k.repeated, QCoreApplication::translate("Report", "%1 repeated line"),
                          QCoreApplication::translate("Report", "%1 repeated lines"));
    if (k.overday > 0)
        skipped << plural(k.overday,
                          QCoreApplication::translate("Report", "%1 line past a day's 25 hours"),
                          QCoreApplication::translate("Report", "%1 lines past a day's 25 hours"));
    if (k.future > 0)
        skipped << plural(k.future,
                          QCoreApplication::translate("Report", "%1 line dated after today"),
                          QCoreApplication::translate("Report", "%1 lines dated after today"));
    if (!skipped.isEmpty())
        lines << QCoreApplication::translate("Report", "Skipped: %1.").arg(skipped.join(", "));
    for (const QString& c : k.cut)
        lines << QCoreApplication::translate("Report", "Read only the first %1 MiB of %2.")
                     .arg(QString::number(journalfilelimit >> 20), c);
    for (const QString& u : k.unreadable + k.notread)
        lines << QCoreApplication::translate("Report", "Not read: %1.").arg(u);
    if (r.overtotal)
        lines << QCoreApplication::translate(
            "Report",
            "A span with several tags counts under each: the rows add up to more than the total.");
    return lines.join('\n');
}

QStringList ruleproblemlines(const Report& r) {
    QStringList lines;
    for (const RuleProblem& p : r.ruleproblems)
        lines << rulesfilename + " " + p.text;
    return lines;
}

QStringList reportheadings(const Grouping& by) {
    return by.columns + QStringList{QT_TRANSLATE_NOOP("Report", "Time")};
}

QStringList reportcells(const ReportRow& row, const Grouping& by) {
    return by.cells(row) << minutestext(row.minutes);
}

QByteArray reporttext(const Report& r) {
    QByteArray out = ("Zarn report: " + rangetext(r) + "\n\n").toUtf8();
    if (r.rows.empty()) {
        out += "No time recorded.\n";
    } else {
        TextTable table;
        const QStringList headings = reportheadings(*r.by);
        table.add(headings);
        for (const ReportRow& row : r.rows)
            table.add(reportcells(row, *r.by));
        QStringList total(headings.size());
        total.first() = "Total";
        total.last() = durationtext(r.total);
        table.add(total);
        table.write(out);
    }
    if (const QString f = footer(r); !f.isEmpty()) out += "\n" + f.toUtf8() + "\n";
    return out;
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
            appendcsvfield(out, cells[c].toUtf8());
            out += ',';
        }
        out += QByteArray::number(row.seconds) + ',';
        appendcsvfield(out, cells.last().toUtf8());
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
    const JournalSkipped& k = r.skipped;
    QJsonObject skipped{{"damaged", double(k.damaged)},
                        {"repeated", double(k.repeated)},
                        {"overday", double(k.overday)},
                        {"future", double(k.future)},
                        {"cut", QJsonArray::fromStringList(k.cut)},
                        {"unreadable", QJsonArray::fromStringList(k.unreadable)},
                        {"notread", QJsonArray::fromStringList(k.notread)}};
    QJsonObject doc{{"from", r.from.toString(Qt::ISODate)},
                    {"to", r.to.toString(Qt::ISODate)},
                    {"by", r.by->name},
                    {"host", r.host.isEmpty() ? QJsonValue() : QJsonValue(r.host)},
                    {"project", r.project.isEmpty() ? QJsonValue() : QJsonValue(r.project)},
                    {"hosts", QJsonArray::fromStringList(r.hosts)},
                    {"rows", rows},
                    {"total", QJsonObject{{"seconds", double(r.total)},
                                          {"time", durationtext(r.total)}}},
                    {"skipped", skipped}};
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}
