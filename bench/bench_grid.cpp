// The grid: a rebuild of 255 entries with its paint against a bare table
// refilled the same way, one time cell, and a sort.
#include "core/services.h"
#include "core/sorting.h"
#include "core/state.h"
#include "support/fakes.h"
#include "windows/gridform.h"

#include <QHeaderView>
#include <QPixmap>
#include <QTableWidget>

#include "fulldatabase.h"

#include <benchmark/benchmark.h>

namespace {

// Points the global services at fakes and at a real grid for as long as it lives. The services are
// set before setupgrid, and the form is declared last, so it is destroyed before the fakes it was
// given.
struct Form {
    FakeClock clock;
    FakeAbsence absence;
    FakeWindowSystem windows;
    GridForm form;
    Form() {
        svc.clock = &clock;
        svc.windows = &windows;
        svc.view = &form;
        svc.absence = &absence;
        form.setupgrid();
        form.resize(800, 600);
        form.show();
    }
    // Runs before the members are destroyed, so svc holds no pointer to a dead fake.
    ~Form() { svc = Services{}; }
};

// Rendering into a pixmap paints at once, with no wait for the event loop.
void paint(QWidget* w) {
    QPixmap pixmap(w->size());
    w->render(&pixmap);
}

void BM_refreshgrid(benchmark::State& state) {
    Form f;
    fill255();
    for (auto _ : state) {
        f.form.refreshgrid();
        paint(f.form.Grid1);
    }
}
BENCHMARK(BM_refreshgrid)->Unit(benchmark::kMillisecond);

void BM_bare_table(benchmark::State& state) {
    QTableWidget table(0, 5);
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(30);
    table.resize(640, 360);
    table.show();
    fill255();
    for (auto _ : state) {
        // Dropping to no rows deletes the old items, so each round allocates all its cells again.
        table.setRowCount(0);
        table.setRowCount(lastused);
        for (int r = 0; r < lastused; ++r)
            for (int c = 0; c < 5; ++c)
                table.setItem(r, c, new QTableWidgetItem(tasks[r + 1].tasktitle + "\nline two"));
        paint(&table);
    }
}
BENCHMARK(BM_bare_table)->Unit(benchmark::kMillisecond);

void BM_refreshtimecell(benchmark::State& state) {
    Form f;
    fill255();
    f.form.refreshgrid();
    int i = 0;
    for (auto _ : state) {
        // Differs from the round before, and the modulo keeps it within int16_t: 29999 is followed
        // by 0.
        tasks[128].taskduration = int16_t(++i % 30000);
        f.form.refreshtimecell(128);
    }
}
BENCHMARK(BM_refreshtimecell)->Unit(benchmark::kMicrosecond);

// The sort alone: the grid it ends with is measured above.
void BM_sortdatabase(benchmark::State& state) {
    RecordingView view;
    svc.view = &view;
    const QString orders = "SLONAT";
    int n = 0;
    for (auto _ : state) {
        // A sort leaves the database in order, so it is refilled off the clock.
        state.PauseTiming();
        fill255();
        view.calls.clear();
        // One letter a round: S, L, O, N, A, T, then S again at n = 6.
        sortorder = orders.mid(n++ % 6, 1);
        state.ResumeTiming();
        sortdatabase();
    }
    svc = Services{};
}
BENCHMARK(BM_sortdatabase)->Unit(benchmark::kMillisecond);

} // namespace
