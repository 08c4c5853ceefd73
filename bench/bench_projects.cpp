// The Projects window's keystroke: a week of 5 machines (8 hours a day of
// 150 tasks each, their titles new each day) against 50 rules, the rule the
// cursor is in the last, matching every program; each keystroke parses the text and
// shows the preview and the uncategorised tasks anew. Against a bare loop
// that parses the same text and matches every task once.
#include "core/services.h"
#include "projects/projectrules.h"
#include "support/fakes.h"
#include "windows/projectswindow.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextBlock>

#include <benchmark/benchmark.h>

namespace {

DaySpans week() {
    DaySpans d;
    const QDate today(2026, 12, 22);
    for (const char* host : {"desk", "laptop", "build", "studio", "spare"})
        for (int day = 0; day < 7; ++day)
            for (int task = 0; task < 150; ++task) {
                Span s;
                s.host = host;
                s.start = QDateTime(today.addDays(-day), QTime(9, 0)).addSecs(task * 192);
                s.seconds = 192;
                s.program = "/usr/bin/program" + QString::number(task % 12);
                s.title = "Document " + QString::number(task) + " of day " + QString::number(day) +
                          " - project " + QString::number(task % 60);
                d.spans.push_back(std::move(s));
            }
    return d;
}

// 49 rules on the title's project number, wildcards and expressions, then
// the cursor's rule last: it sees what the others took first.
QString rules() {
    QString text = "# the week's projects\n";
    for (int r = 0; r < 49; ++r) {
        text += "[Project " + QString::number(r) + "]\n";
        text += r % 2 ? "title = *project " + QString::number(r) + "\n"
                      : "title = re:project " + QString::number(r) + "$\n";
        if (r % 5 == 0) text += "host = desk\n";
        text += "\n";
    }
    return text + "[Programs]\nprogram = /usr/bin/program*\ntags = office\n";
}

void BM_projects_keystroke(benchmark::State& state) {
    FakeClock clock;
    svc.clock = &clock;
    const DaySpans data = week();
    ProjectsWindow::setsource([&data](QDate, QDate) { return data; });
    ProjectsWindow::openprojects();
    ProjectsWindow* w = ProjectsWindow::instance();
    w->etext->setPlainText(rules());
    w->etext->document()->setModified(true); // as typed: not read again over it
    QTextCursor end(w->etext->document());
    end.movePosition(QTextCursor::End);
    end.movePosition(QTextCursor::PreviousCharacter); // typing into the tags: the rule holds
    w->etext->setTextCursor(end);
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            w->etext->textCursor().deletePreviousChar();
        else
            w->etext->insertPlainText("x");
        typed = !typed;
    }
    state.counters["tasks"] = double(data.spans.size());
    state.counters["previewed"] = double(w->preview->rowCount());
    state.counters["rules"] = double(w->rulelist->count());
    delete w;
    ProjectsWindow::setsource({});
}
BENCHMARK(BM_projects_keystroke)->Unit(benchmark::kMillisecond);

// The yardstick: the same text parsed, every task matched once.
void BM_projects_barematch(benchmark::State& state) {
    const std::vector<WeekTask> tasks = weektasks(week().spans);
    const QByteArray text = rules().toUtf8();
    for (auto _ : state) {
        const ProjectRules r = ProjectRules::parse(text);
        int matched = 0;
        for (const WeekTask& t : tasks)
            matched += r.match({t.program, t.title, t.child, t.host}).rule >= 0;
        benchmark::DoNotOptimize(matched);
    }
    state.counters["tasks"] = double(tasks.size());
}
BENCHMARK(BM_projects_barematch)->Unit(benchmark::kMillisecond);

} // namespace
