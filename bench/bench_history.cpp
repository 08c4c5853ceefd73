// The history: a generated year of two machines (365 days of 255 tasks
// each), read and summed for a year's report and a month's, and by the
// Reports window; and a tick's line in the journal against a bare write(2). The files
// lie in a temporary directory on the disk that TMPDIR names.
#include "core/report.h"
#include "core/services.h"
#include "core/state.h"
#include "journal/journalformat.h"
#include "journal/journalwriter.h"
#include "persistence/history.h"
#include "support/fakes.h"
#include "windows/reportswindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "fulldatabase.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

const QDate today(2026, 12, 22); // the fake clock's
const DateRange year{today.addDays(-364), today};
const DateRange month{QDate(2026, 11, 1), QDate(2026, 11, 30)};

// A believable day: half the tasks come back every day (documents, mail,
// terminals), the other half are new (web pages, dialogs).
QByteArray day(const QDate& d, int machine) {
    QByteArray out;
    const QByteArray date = d.toString(Qt::ISODate).toLatin1();
    const int n = int(year.from.daysTo(d));
    for (int i = 0; i < maxtasks; ++i) {
        const int program = (i * 7 + machine) % 40;
        const QString exe = QString("/usr/lib/program%1/bin/tool%1").arg(program);
        const QString title = i % 2 ? QString("Document %1, draft - Editor").arg(i * 31 % 500)
                                    : QString("Page %1 of day %2 - Browser").arg(i).arg(n);
        const int seconds = 30 * (1 + (i * 7919 + n * 104729 + machine) % 120);
        out += date + ',';
        for (const QString& t : {exe, title, i % 5 ? QString() : QString("Save As")}) {
            appendcsvfield(out, t.toUtf8());
            out += ',';
        }
        out += QByteArray::number(seconds) + ",08:00:00,17:30:00\r\n";
    }
    return out;
}

struct YearOfHistory {
    QTemporaryDir dir;
    FakeClock clock;
    RecordingView view;
    YearOfHistory() {
        resetstate();
        logfilepath = dir.path() + "/";
        historyhost = "alpha";
        svc = Services{&clock, nullptr, nullptr, &view, nullptr};
        for (int machine = 0; machine < 2; ++machine) {
            const QString host = historyfolder() + (machine ? "beta" : "alpha");
            QDir().mkpath(host);
            QMap<QString, QByteArray> files;
            for (QDate d = year.from; d <= year.to; d = d.addDays(1))
                files[monthname(d)] += day(d, machine);
            for (auto it = files.cbegin(); it != files.cend(); ++it) {
                QFile f(host + "/" + it.key() + ".csv");
                if (f.open(QIODevice::WriteOnly)) f.write(historyheading + *it);
            }
        }
    }
    ~YearOfHistory() { svc = Services{}; }
};

void report(benchmark::State& state, const DateRange& range, const Grouping& by) {
    YearOfHistory h;
    size_t rows = 0;
    for (auto _ : state) {
        const Report r = makereport({historyfolder(), {}, {}}, range, by, {}, today);
        rows = r.rows.size();
        if (r.skipped.damaged != 0 || r.total == 0) state.SkipWithError("the history did not read");
    }
    state.counters["rows"] = double(rows);
}

void BM_report_year_byprogram(benchmark::State& state) {
    report(state, year, byprogram);
}
BENCHMARK(BM_report_year_byprogram)->Unit(benchmark::kMillisecond);

void BM_report_year_bytask(benchmark::State& state) {
    report(state, year, bytask);
}
BENCHMARK(BM_report_year_bytask)->Unit(benchmark::kMillisecond);

void BM_report_month_bytask(benchmark::State& state) {
    report(state, month, bytask);
}
BENCHMARK(BM_report_month_bytask)->Unit(benchmark::kMillisecond);

long residentkib() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : status.readAll().split('\n'))
        if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The window's report of the year by task, made anew as a change of the
// range makes it; its memory is what the open window holds above the idle
// program (what making the files left freed goes back to the system first).
void BM_reportswindow_year_bytask(benchmark::State& state) {
    YearOfHistory h;
    malloc_trim(0);
    const long idle = residentkib();
    ReportsWindow::openreports();
    ReportsWindow* w = ReportsWindow::instance();
    w->cGroup->setCurrentIndex(w->cGroup->findText(bytask.label));
    w->cRange->setCurrentIndex(6);
    w->tFrom->setDate(year.from);
    w->tTo->setDate(year.to);
    for (auto _ : state)
        w->refresh();
    state.counters["rows"] = double(w->report().rows.size());
    state.counters["MiB_above_idle"] = double(residentkib() - idle) / 1024.0;
    malloc_trim(0);
    state.counters["MiB_held"] = double(residentkib() - idle) / 1024.0;
    delete w;
}
BENCHMARK(BM_reportswindow_year_bytask)->Unit(benchmark::kMillisecond);

// A tick's journal line, one credit after another (a usual title), against
// a bare write(2) of the same bytes to a file held open: bytes a tick and
// CPU. bench/journal.sh counts the system calls of the same loop.
void BM_journal_tick(benchmark::State& state) {
    YearOfHistory h;
    // With its offset from UTC, as the system clock gives the time: no look
    // at the time zone's file per tick.
    const QDateTime five(today, QTime(17, 0));
    h.clock.current = five.toOffsetFromUtc(five.offsetFromUtc());
    fill255();
    historyhost = "alpha";
    logfilepath = h.dir.path() + "/";
    const QString file = localjournal() + journaldayname(today);
    credithistory(tasks[1], h.clock.now()); // the file opened, its id read
    const qint64 before = QFileInfo(file).size();
    int64_t ticks = 0;
    for (auto _ : state) {
        credithistory(tasks[++ticks % maxtasks + 1], h.clock.now());
    }
    state.counters["bytes_per_tick"] = double(QFileInfo(file).size() - before) / double(ticks);
    resethistory();
}
BENCHMARK(BM_journal_tick);
BENCHMARK(BM_journal_tick)->Iterations(100000); // for bench/journal.sh

// The yardstick: the same lines made beforehand, each one write(2).
void BM_journal_barewrite(benchmark::State& state) {
    YearOfHistory h;
    fill255();
    std::vector<QByteArray> lines;
    for (int i = 1; i <= maxtasks; ++i) {
        JournalTick t{QDateTime(today, QTime(17, 0)), 30, tasks[i].taskexe, tasks[i].tasktitle,
                      tasks[i].taskchild, TickKind::Tick, 1000000 + i};
        lines.push_back(journalline(t));
    }
    const int fd = ::open(QFile::encodeName(h.dir.path() + "/bare.csv").constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    size_t i = 0;
    for (auto _ : state) {
        const QByteArray& l = lines[++i % lines.size()];
        benchmark::DoNotOptimize(::write(fd, l.constData(), size_t(l.size())));
    }
    ::close(fd);
}
BENCHMARK(BM_journal_barewrite);
BENCHMARK(BM_journal_barewrite)->Iterations(100000);

} // namespace
