// Crediting a sample to a full database: the match at the very end, and no
// match at all (the oldest entry gives way, found among the age keys).
#include "core/services.h"
#include "core/state.h"
#include "core/taskdb.h"
#include "persistence/history.h"
#include "support/fakes.h"

#include "fulldatabase.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Full {
    QTemporaryDir dir; // where a failure is logged
    FakeClock clock;
    RecordingView view;
    Full() {
        fill255();
        logfilepath = dir.path() + "/";
        historyhost = "alpha";
        shortdatefmt = "yyyymmdd";
        timesep = ":";
        shellname = "XXX";
        svc = Services{&clock, nullptr, nullptr, &view, nullptr};
        // With its offset from UTC, as the system clock and a sample give the time.
        clock.current = clock.current.toOffsetFromUtc(clock.current.offsetFromUtc());
        sampletaken = clock.current;
    }
    ~Full() { svc = Services{}; }
};

void BM_recordsample_match_at_end(benchmark::State& state) {
    Full f;
    pws = tasks[maxtasks].tasktitle;
    ws = tasks[maxtasks].taskchild;
    exename = tasks[maxtasks].taskexe;
    for (auto _ : state) {
        tasks[maxtasks].taskduration = 100;
        f.view.calls.clear();
        recordsample();
    }
}
BENCHMARK(BM_recordsample_match_at_end)->Unit(benchmark::kMicrosecond);

void BM_recordsample_no_match(benchmark::State& state) {
    Full f;
    ws.clear();
    exename = "/usr/bin/newprogram";
    int n = 0;
    for (auto _ : state) {
        pws = "A window never seen " + QString::number(++n);
        f.view.calls.clear();
        recordsample();
    }
}
BENCHMARK(BM_recordsample_no_match)->Unit(benchmark::kMicrosecond);

} // namespace
