// Printing a full database of 255 entries to PDF (no printer installed)
// against a bare QPainter writing 255 lines to a high-resolution PDF.
#include "core/services.h"
#include "core/state.h"
#include "platform/printer.h"
#include "support/fakes.h"
#include "windows/printing.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "fulldatabase.h"

#include <benchmark/benchmark.h>

namespace {

// The machine's printers stay out of it: with the print server out of
// reach, the printout goes to a PDF.
const bool noprinter = [] {
    // Set while the namespace's constants are initialised, ahead of the benchmarks that make a
    // printer.
    qputenv("CUPS_SERVER", "/nonexistent/zarn-bench/cups.sock");
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    return true;
}();

// Called with the timer paused, so each round writes a new file and the deletion is not measured.
void removepdfs(const QTemporaryDir& dir) {
    for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
        QFile::remove(dir.filePath(f));
}

void BM_PrintDatabaseToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    fill255();
    logfilepath = dir.path() + "/";
    RecordingView view;
    // The folder is read from logfilepath when the printer asks for it, not copied here.
    QtPrinter printer([] { return logfilepath; });
    svc.view = &view;
    svc.printer = &printer;
    for (auto _ : state) {
        printdatabase();
        state.PauseTiming();
        // Exactly one box that starts with "No printer" is the sign that the PDF path was taken;
        // anything else marks the run as failed.
        if (view.boxes.size() != 1 || !view.boxes[0].text.startsWith("No printer"))
            state.SkipWithError("the printout did not go to a PDF");
        // Without this the next round would find two boxes and fail the check above.
        view.boxes.clear();
        removepdfs(dir);
        state.ResumeTiming();
    }
    // The view and the printer are locals, so the global pointers to them are dropped before they
    // go.
    svc = Services{};
}
BENCHMARK(BM_PrintDatabaseToPdf)->Unit(benchmark::kMillisecond);

void BM_BarePainterToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    fill255();
    for (auto _ : state) {
        // Made inside the timed loop, so the set-up of the printer counts as well as the drawing.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("bare.pdf"));
        QPainter painter(&printer);
        const double line = painter.fontMetrics().lineSpacing();
        double y = line;
        for (int i = 1; i <= maxtasks; ++i) {
            // y is a baseline. With a line of 200 and a height of 1000, five lines fit, at 200 to
            // 1000; the sixth, at 1200, opens a page and goes to 200.
            if (y > printer.height()) {
                printer.newPage();
                y = line;
            }
            painter.drawText(QPointF(0, y), tasks[i].tasktitle);
            y += line;
        }
        // Finishes the document while the timer runs and before the file is removed.
        painter.end();
        state.PauseTiming();
        removepdfs(dir);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BarePainterToPdf)->Unit(benchmark::kMillisecond);

// The report's own texts, fonts and pages drawn by a bare QPainter: what the
// page model and the safe save add on top of the drawing.
void BM_BarePainterReportTextToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    fill255();
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("bare.pdf"));
        QPainter painter(&printer);
        QFont bold = painter.font(), normal = painter.font();
        bold.setBold(true);
        const double line = painter.fontMetrics().lineSpacing();
        const double right = printer.width() - 500;
        double y = line;
        // Shares y by reference, so a page break here also moves what the entry draws next. The
        // test is made for each text, so an entry can be split across two pages.
        const auto draw = [&](const QFont& font, double x, const QString& text) {
            if (y > printer.height()) {
                printer.newPage();
                y = line;
            }
            painter.setFont(font);
            painter.drawText(QPointF(x, y), text);
        };
        for (int i = 1; i <= maxtasks; ++i) {
            draw(bold, 300, tasks[i].tasktitle);
            // With a line of 100 and y at 100, an entry with a child has its title at 100, child
            // and duration at 200 and program at 300, and the next starts at 420. Without a child
            // the duration stays beside the title and the next starts at 320.
            if (!tasks[i].taskchild.isEmpty()) {
                y += line;
                draw(bold, 600, tasks[i].taskchild);
            }
            draw(bold, right - 800, QString::number(tasks[i].taskduration) + " mins ");
            y += line;
            draw(normal, 900, tasks[i].taskexe);
            y += line * 1.2;
        }
        painter.end();
        state.PauseTiming();
        removepdfs(dir);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BarePainterReportTextToPdf)->Unit(benchmark::kMillisecond);

} // namespace
