// The tick's own work on a sample (fake services, the window system's part
// aside): a window whose title is 10 characters, and one whose title is a
// 64 KiB one as the window system hands it on, cut to the 4096 characters
// kept. The same title tick after tick, as while the user stays in a window.
#include "core/sampling.h"
#include "core/services.h"
#include "core/state.h"
#include "core/view.h"
#include "platform/clock.h"
#include "platform/windowsystem.h"
#include "support/fakes.h"

#include <benchmark/benchmark.h>

namespace {

void BM_takesample_title(benchmark::State& state) {
    resetstate();
    FakeClock clock;
    RecordingView view;
    FakeWindowSystem windows;
    svc = Services{&clock, &windows, nullptr, &view, nullptr};
    // No autosave falls due meanwhile.
    autosavetime = 10;
    lastsavemono = clock.monotonic();
    windows.set(QString(int(state.range(0)), 'x'), "/usr/bin/xterm");
    for (auto _ : state) {
        view.calls.clear();
        takesample();
    }
    svc = Services{};
    resetstate();
}
BENCHMARK(BM_takesample_title)->ArgName("characters")->Arg(10)->Arg(maxtextlength);

} // namespace
