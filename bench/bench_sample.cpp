// One sample of the real window system against a private X server with
// openbox: an xterm active, the same with a 64 KiB title, and a dialog of a
// wish program. Each asked afresh ("query": what a sample after a change
// costs) and as a tick takes it while nothing changed ("sample"). The counter
// "roundtrips" is how often the last one waited on the server, "titlebytes"
// the length of the title it read.
#include "core/state.h"
#include "platform/windowsources/x11windowsystem.h"
#include "support/xserver.h"

#include "activexterm.h"

#include <benchmark/benchmark.h>

namespace {

// state.range(0): 1 asks afresh each time, 0 samples.
void run(benchmark::State& state, XServer& x, unsigned long window) {
    X11WindowSystem windows(maxtextlength, x.display().toUtf8());
    if (windows.sample().window != window) {
        state.SkipWithError("the window is not active");
        return;
    }
    const bool fresh = state.range(0) != 0;
    ActiveWindow a;
    for (auto _ : state) {
        a = fresh ? windows.query() : windows.sample();
        benchmark::DoNotOptimize(a);
    }
    state.counters["roundtrips"] = windows.roundtrips();
    state.counters["titlebytes"] = double(a.title.size());
}

// state.range(1): the title's length, 0 for the xterm's own.
void BM_SampleWindow(benchmark::State& state) {
    XServer x;
    const unsigned long id = activexterm(x, "zarn bench");
    if (id == 0) return state.SkipWithError("no xterm on a private X server");
    if (state.range(1) > 0) {
        const QString big(int(state.range(1)), 'x');
        x.run("xprop", {"-id", QString::number(id), "-f", "_NET_WM_NAME", "8u", "-set",
                        "_NET_WM_NAME", big});
    }
    run(state, x, id);
}
BENCHMARK(BM_SampleWindow)
    ->ArgNames({"query", "title"})
    ->ArgsProduct({{1, 0}, {0, 65536}})
    ->Unit(benchmark::kMicrosecond);

void BM_SampleDialog(benchmark::State& state) {
    XServer x;
    x.spawndialog("zarn bench main", "zarn bench dialog");
    const unsigned long id = x.waitwindow("zarn bench dialog");
    if (!x.ok() || id == 0) return state.SkipWithError("no wish on a private X server");
    x.activate(id);
    run(state, x, id);
}
BENCHMARK(BM_SampleDialog)->ArgName("query")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
