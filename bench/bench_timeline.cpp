// The timeline of a day: 2,880 ticks of 30 s on each of 3 machines, made
// into spans as the journal's reader makes them (consecutive ticks of one
// task), laid out and drawn; the whole Timeline tab asked anew; against a
// bare QPainter filling as many rectangles.
#include "core/services.h"
#include "support/fakes.h"
#include "windows/timeline.h"

#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

namespace {

const QDate day(2026, 12, 22);

// A task changes after 1 to 8 ticks, among 40 tasks of 10 programs.
DaySpans busyday() {
    DaySpans d;
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (const char* host : {"desk", "laptop", "build"}) {
        const QDateTime midnight(day, QTime(0, 0));
        int tick = 0;
        while (tick < 2880) {
            const int ticks = std::min(2880 - tick, int(next(8)) + 1);
            const uint32_t task = next(40);
            const QString program = "/usr/bin/program" + QString::number(task % 10);
            const QString title = "Task " + QString::number(task);
            Span* last = d.spans.empty() ? nullptr : &d.spans.back();
            if (last && last->host == host && last->program == program && last->title == title) {
                last->seconds += 30 * ticks;
            } else {
                Span s;
                s.host = host;
                s.start = midnight.addSecs(30 * tick);
                s.seconds = 30 * ticks;
                s.program = program;
                s.title = title;
                d.spans.push_back(std::move(s));
            }
            tick += ticks;
        }
    }
    return d;
}

const QStringList chart = {"/usr/bin/program0", "/usr/bin/program1", "/usr/bin/program2",
                           "/usr/bin/program3", "/usr/bin/program4", "Other programs"};

// The timeline alone: its entries set, laid out and drawn.
void BM_timeline_day(benchmark::State& state) {
    const DaySpans data = busyday();
    TimelineModel model;
    QItemSelectionModel selection(&model);
    Timeline timeline(&model, &selection);
    timeline.resize(900, 400);
    timeline.show();
    QPixmap pixmap(timeline.size());
    for (auto _ : state) {
        model.setspans(data, chart, false);
        timeline.layoutdays(day, day);
        timeline.render(&pixmap);
    }
    state.counters["spans"] = double(data.spans.size());
}
BENCHMARK(BM_timeline_day)->Unit(benchmark::kMillisecond);

// The Timeline tab as the Reports window shows it: asked of its source,
// the list filled, everything drawn.
void BM_timelineview_day(benchmark::State& state) {
    FakeClock clock;
    svc.clock = &clock;
    const DaySpans data = busyday();
    TimelineView view;
    view.setjournal([&data](QDate, QDate) { return data; }, [](const Correction&) {});
    view.resize(900, 640);
    view.show();
    view.setrange(day, day, {}, chart, "desk");
    QPixmap pixmap(view.size());
    for (auto _ : state) {
        view.reload();
        view.render(&pixmap);
    }
    svc = Services{};
}
BENCHMARK(BM_timelineview_day)->Unit(benchmark::kMillisecond);

// The yardstick: as many rectangles in three lanes, filled with a bare QPainter.
void BM_bare_rectangles(benchmark::State& state) {
    const DaySpans data = busyday();
    QPixmap pixmap(900, 400);
    for (auto _ : state) {
        pixmap.fill(Qt::white);
        QPainter p(&pixmap);
        for (size_t i = 0; i < data.spans.size(); ++i) {
            const Span& s = data.spans[i];
            const int lane = s.host == "desk" ? 0 : s.host == "laptop" ? 1 : 2;
            const int x = int(QTime(0, 0).secsTo(s.start.time()) * 880 / 86400);
            p.fillRect(QRect(10 + x, 30 + lane * 24, std::max(1, int(s.seconds * 880 / 86400)), 20),
                       QColor::fromRgb(0x4e79a7 + int(i % 5) * 0x1010));
        }
    }
}
BENCHMARK(BM_bare_rectangles)->Unit(benchmark::kMillisecond);

} // namespace
