// The tick on a sample. First its own work (fake services, the window
// system's part aside): a window whose title is 10 characters, and one whose
// title is a 64 KiB one as the window system hands it on, cut to the 4096
// characters kept; the same title tick after tick, as while the user stays in
// a window. Then the whole tick on a full database whose last entry is the
// xterm that is active on a private X server, with and without the idle
// query: argument 0 asks a fake that always answers "there", 1 the real
// signals of absence (the X server's idle alarms and screen saver) on the
// same server. "roundtrips" counts the waits of a tick's sample on the
// server; the absence sources add none.
#include "core/sampling.h"
#include "core/services.h"
#include "core/state.h"
#include "core/view.h"
#include "platform/away/absencesources.h"
#include "platform/clock.h"
#include "platform/windowsources/windowsystem.h"
#include "platform/windowsources/x11windowsystem.h"
#include "support/fakes.h"
#include "support/xserver.h"

#include "activexterm.h"
#include "fulldatabase.h"

#include <benchmark/benchmark.h>

namespace {

void BM_takesample_title(benchmark::State& state) {
    resetstate();
    FakeClock clock;
    RecordingView view;
    FakeWindowSystem windows;
    FakeAbsence there;
    svc = Services{&clock, &windows, nullptr, &view, nullptr, &there};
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


void BM_Tick(benchmark::State& state) {
    XServer x;
    if (activexterm(x, "zarn bench tick") == 0)
        return state.SkipWithError("no xterm on a private X server");

    SystemClock clock;
    X11WindowSystem windows(maxtextlength, x.display().toUtf8());
    RecordingView view;
    FakeAbsence there;
    std::unique_ptr<Absence> real;
    if (state.range(0) == 1) {
        AbsenceSession session;
        session.x11 = [c = XConnection::open(x.display().toUtf8())] { return c; };
        const auto rows = absencerows({"x11-sync", "x11-screensaver"});
        real = std::make_unique<AbsenceMonitor>(clock, makeparts(clock, rows, session, 30), 30);
        if (!real->detects()) return state.SkipWithError("no idle alarms on the X server");
    }
    fill255();
    const ActiveWindow active = windows.sample();
    tasks[maxtasks].tasktitle = QString::fromUtf8(active.title);
    tasks[maxtasks].taskchild.clear();
    // No autosave inside the loop: the tick alone is measured.
    autosavetime = 32767;
    lastsavemono = clock.monotonic();
    svc = Services{&clock, &windows, nullptr, &view, nullptr, real ? real.get() : &there};
    for (auto _ : state) {
        tasks[maxtasks].taskduration = 100;
        view.calls.clear();
        takesample();
    }
    state.counters["roundtrips"] = windows.roundtrips(); // of the last tick's sample
    svc = Services{};
}
BENCHMARK(BM_Tick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The idle query alone, as a tick makes it: the clocks compared, the
// presence read.
void BM_PresenceQuery(benchmark::State& state) {
    XServer x;
    if (!x.ok()) return state.SkipWithError("no private X server");
    SystemClock clock;
    AbsenceSession session;
    session.x11 = [c = XConnection::open(x.display().toUtf8())] { return c; };
    AbsenceMonitor absence(clock,
                           makeparts(clock, absencerows({"x11-sync", "x11-screensaver"}), session, 30),
                           30);
    for (auto _ : state) {
        absence.checkclocks();
        benchmark::DoNotOptimize(absence.presence());
    }
}
BENCHMARK(BM_PresenceQuery)->Unit(benchmark::kMicrosecond);

} // namespace
