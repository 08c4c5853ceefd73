// The log file of a full database (255 entries): a save with its flush to
// disk and the settings key it writes, and a load with its sort. The files
// lie in a temporary directory on the disk that TMPDIR names.
#include "core/services.h"
#include "core/state.h"
#include "persistence/logfile.h"
#include "persistence/save.h"
#include "support/fakes.h"

#include <QTemporaryDir>

#include "fulldatabase.h"

#include <benchmark/benchmark.h>

namespace {

struct Database {
    QTemporaryDir dir;
    FakeClock clock;
    RecordingView view;
    Database() {
        fill255();
        windir = dir.path();
        logfilepath = dir.path() + "/";
        mintime = 0;
        svc = Services{&clock, nullptr, nullptr, &view, nullptr};
    }
    ~Database() { svc = Services{}; }
    void forget() {
        view.calls.clear();
        view.boxes.clear();
    }
};

void BM_savedatabase(benchmark::State& state) {
    Database db;
    for (auto _ : state) {
        dbchanged = true;
        if (savedatabase(false) != 0) state.SkipWithError("save failed");
        db.forget();
    }
}
BENCHMARK(BM_savedatabase)->Unit(benchmark::kMillisecond);

void BM_loaddatabase(benchmark::State& state) {
    Database db;
    dbchanged = true;
    savedatabase(false);
    for (auto _ : state) {
        loaddatabase();
        if (lastused != maxtasks) state.SkipWithError("load lost entries");
        db.forget();
    }
}
BENCHMARK(BM_loaddatabase)->Unit(benchmark::kMillisecond);

} // namespace
