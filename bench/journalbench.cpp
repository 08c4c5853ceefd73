// A year of the journal for 20 machines, and its report against a bare C++
// reader of the same files (read in chunks, lines split, fields split, summed
// by the same key). Each run is its own process, so that its peak memory is
// its own; bench/journal.sh runs them side by side.
//   journalbench make FOLDER          writes the year
//   journalbench zarn FOLDER BY       the report (makereport), its time and peak memory;
//                                     by project and by tag with 50 rules
//   journalbench bare FOLDER BY       the bare reader, the same
//   journalbench output FOLDER BY     the report's text and CSV output, timed
#include "core/report.h"
#include "journal/journalformat.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

const QDate last(2026, 12, 31);
const QDate first = last.addDays(-364);
constexpr int machines = 20;

// A believable day: 8 hours of 30 s ticks in 50 to 200 spans, half of the
// tasks back every day (documents, mail), the other half new (pages, dialogs).
QByteArray day(const QDate& d, int machine, int64_t& id) {
    QByteArray out = journalheading;
    const int n = int(first.daysTo(d));
    const int spans = 50 + (n * 37 + machine * 11) % 151;
    const int ticks = 960;
    QDateTime at(d, QTime(9, 0), Qt::OffsetFromUTC, 3600);
    for (int s = 0; s < spans; ++s) {
        const int program = (s * 7 + machine) % 40;
        const QString exe = QString("/usr/lib/program%1/bin/tool%1").arg(program);
        const QString title = s % 2 ? QString("Document %1, draft - Editor").arg(s * 31 % 500)
                                    : QString("Page %1 of day %2 - Browser").arg(s).arg(n);
        const QString child = s % 5 ? QString() : QString("Save As");
        const int length = ticks / spans + (s < ticks % spans ? 1 : 0);
        for (int t = 0; t < length; ++t) {
            out += journalline({at, 30, exe, title, child, TickKind::Tick, ++id});
            at = at.addSecs(30);
        }
    }
    return out;
}

void make(const QString& folder) {
    for (int m = 0; m < machines; ++m) {
        const QString host = folder + "/m" + QString::number(m);
        QDir().mkpath(host);
        int64_t id = 0;
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            QFile f(host + "/" + d.toString(Qt::ISODate) + ".csv");
            if (!f.open(QIODevice::WriteOnly)) std::exit(1);
            f.write(day(d, m, id));
        }
    }
}

long peakkib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

const Grouping& grouping(const char* name) {
    const Grouping* g = groupingnamed(name);
    if (!g) std::exit(2);
    return *g;
}

// 50 rules as a person might keep them: wildcards on the program, the
// titles' expressions, a machine's; the pages of the year fall through all
// of them, uncategorised.
QByteArray fiftyrules() {
    QByteArray out;
    for (int k = 0; k < 20; ++k)
        out += QString("[Client %1]\nprogram = */tool%2\ntitle = Document %1*\ntags = billable\n\n")
                   .arg(k)
                   .arg(k * 2)
                   .toUtf8();
    for (int k = 0; k < 20; ++k)
        out += QString("[Writing %1]\ntitle = re:^document %1\\d\\b.*draft\n\n").arg(k + 1).toUtf8();
    for (int k = 0; k < 10; ++k)
        out += QString("[Machine %1]\nhost = m%1\nprogram = *tool%2\n\n").arg(k).arg(k * 3 + 1).toUtf8();
    return out;
}

void zarn(const QString& folder, const char* by) {
    QElapsedTimer timer;
    timer.start();
    const Grouping& g = grouping(by);
    ReportProjects projects;
    if (g.eachtag || g.chartprojects)
        projects.rules = std::make_shared<ProjectRules>(ProjectRules::parse(fiftyrules()));
    const Report r = makereport({folder, {}, {}}, {first, last}, g, {}, last, projects);
    std::printf("%lld ms, %zu rows, %lld s, peak %ld KiB\n", qint64(timer.elapsed()), r.rows.size(),
                r.total, peakkib());
}

void output(const QString& folder, const char* by) {
    const Report r = makereport({folder, {}, {}}, {first, last}, grouping(by), {}, last);
    QElapsedTimer timer;
    timer.start();
    const qsizetype text = reporttext(r).size();
    const qint64 textms = timer.restart();
    const qsizetype csv = reportcsv(r).size();
    std::printf("text %lld ms (%lld bytes), csv %lld ms (%lld bytes)\n", textms, qint64(text),
                qint64(timer.elapsed()), qint64(csv));
}

// --- the bare reader

// The fields of a line as views, a quoted text's quotes undone in scratch
// only where one is doubled.
bool fields(const char* p, const char* end, std::vector<std::string_view>& out,
            std::vector<std::string>& scratch) {
    out.clear();
    while (p <= end && out.size() < 8) {
        std::string_view& f = out.emplace_back();
        if (p < end && *p == '"') {
            const char* from = ++p;
            bool doubled = false;
            for (; p < end; ++p) {
                if (*p != '"') continue;
                if (p + 1 < end && p[1] == '"') {
                    doubled = true;
                    ++p;
                    continue;
                }
                break;
            }
            f = std::string_view(from, size_t(p - from));
            if (doubled) {
                std::string& s = scratch[out.size() - 1];
                s.clear();
                for (size_t i = 0; i < f.size(); ++i) {
                    s += f[i];
                    if (f[i] == '"') ++i;
                }
                f = s;
            }
            ++p;
        } else {
            const char* c = static_cast<const char*>(std::memchr(p, ',', size_t(end - p)));
            const char* e = c ? c : end;
            f = std::string_view(p, size_t(e - p));
            p = e;
        }
        if (p >= end) break;
        ++p; // the comma
    }
    return out.size() == 7;
}

struct BareSpan {
    std::string key;
    std::string start;
    long long seconds;
};

void bare(const QString& folder, const char* by) {
    QElapsedTimer timer;
    timer.start();
    const std::string kind = by;
    std::unordered_map<std::string, long long> sums;
    std::vector<BareSpan> spans;
    long long total = 0;
    std::vector<char> buf(256 << 10);
    std::string partial, key;
    std::vector<std::string_view> f;
    std::vector<std::string> scratch(8);
    for (const QString& host : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString& name : QDir(folder + "/" + host).entryList(QDir::Files, QDir::Name)) {
            const int fd = ::open(QFile::encodeName(folder + "/" + host + "/" + name), O_RDONLY);
            const std::string date = name.left(10).toStdString();
            const auto line = [&](const char* p, const char* end) {
                if (end > p && end[-1] == '\r') --end;
                if (!fields(p, end, f, scratch) || f[5] == "kind") return;
                long long seconds = 0;
                std::from_chars(f[1].data(), f[1].data() + f[1].size(), seconds);
                total += seconds;
                if (kind == "program") {
                    key = f[2];
                } else if (kind == "day") {
                    key = date;
                } else {
                    key.assign(f[2]);
                    key += '\0';
                    key += f[3];
                    key += '\0';
                    key += f[4];
                }
                if (kind == "span") {
                    if (!spans.empty() && spans.back().key == key) spans.back().seconds += seconds;
                    else spans.push_back({key, std::string(f[0]), seconds});
                } else if (const auto found = sums.find(key); found != sums.end()) {
                    found->second += seconds;
                } else {
                    sums.emplace(key, seconds);
                }
            };
            for (;;) {
                const ssize_t n = ::read(fd, buf.data(), buf.size());
                if (n <= 0) break;
                const char* p = buf.data();
                const char* end = p + n;
                while (p < end) {
                    const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
                    if (!nl) {
                        partial.append(p, end);
                        break;
                    }
                    if (partial.empty()) {
                        line(p, nl);
                    } else {
                        partial.append(p, nl);
                        line(partial.data(), partial.data() + partial.size());
                        partial.clear();
                    }
                    p = nl + 1;
                }
            }
            ::close(fd);
            // A span ends with its day's file.
            if (kind == "span" && !spans.empty()) spans.back().key += '\n';
        }
    }
    std::printf("%lld ms, %zu rows, %lld s, peak %ld KiB\n", qint64(timer.elapsed()),
                kind == "span" ? spans.size() : sums.size(), total, peakkib());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const QString mode = argv[1], folder = QString::fromLocal8Bit(argv[2]);
    if (mode == "make") make(folder);
    else if (argc < 4) return 2;
    else if (mode == "zarn") zarn(folder, argv[3]);
    else if (mode == "bare") bare(folder, argv[3]);
    else if (mode == "output") output(folder, argv[3]);
    else return 2;
    return 0;
}
