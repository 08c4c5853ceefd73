#include "windows/printing.h"

#include "core/services.h"
#include "core/sorting.h"
#include "core/state.h"
#include "core/view.h"
#include "platform/printer.h"

#include <functional>

#include <QApplication>
#include <QCoreApplication>

namespace {

// The hourglass while the printout is made, back on every way out.
class WaitPointer {
  public:
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;
};

void printentry(Printer& p, const taskrecord& t) {
    p.tab(5);
    p.setbold(true);
    p.print(t.tasktitle, false);
    if (!t.taskchild.isEmpty()) {
        p.endline();
        p.tab(10);
        p.print(t.taskchild, false);
    }
    printtime(p, formatduration(t.taskduration, DurationStyle::Print));
    p.tab(15);
    p.setbold(false);
    p.print(t.taskexe, true);
    p.sety(p.currenty() + 50);
}

// The printout under its centred title and a rule; the user is told where a
// PDF went or why printing failed.
void printdocument(const QString& title, const std::function<void(Printer&)>& body) {
    PrintResult result;
    {
        WaitPointer wait;
        Printer& p = *svc.printer;
        p.setbold(true);
        const double size = p.fontsize();
        p.setfontsize(24);
        const double w = p.textwidth(title);
        p.endline();
        p.setx((p.width() - w) / 2);
        p.print(title, true);
        p.setfontsize(size);
        p.endline();
        p.setbold(false);
        p.setlinewidth(6);
        p.rule(0, p.width());
        p.endline();
        body(p);
        result = p.enddoc();
    }
    if (const QString text = result.message(); !text.isEmpty())
        svc.view->message(text, "Zarn", Buttons::Ok,
                          result.error.isEmpty() ? Icon::Information : Icon::Exclamation);
}

void printreportrow(Printer& p, const ReportRow& row, const Grouping& by) {
    p.tab(5);
    p.setbold(true);
    const QStringList cells = reportcells(row, by);
    p.print(cells[by.printed], false);
    if (by.printedbelow >= 0 && !cells[by.printedbelow].isEmpty()) {
        p.endline();
        p.tab(10);
        p.print(cells[by.printedbelow], false);
    }
    printtime(p, shownminutes(row.minutes));
    p.setbold(false);
    if (by.printedunder >= 0) {
        p.tab(15);
        p.print(cells[by.printedunder], true);
    }
    p.sety(p.currenty() + 50);
}

} // namespace

void printtime(Printer& p, const QString& time) {
    const double textend = p.currentx();
    const double textline = p.currenty();
    p.tab(100);
    const double timex = p.width() - (p.textwidth(time) + 500);
    // A long title on a narrow page can reach the time's place before column
    // 100; the time then goes to the next line too, so the two never overprint.
    if (p.currenty() == textline && textend + p.textwidth(" ") > timex) p.endline();
    p.setx(timex);
    p.print(time, true);
}

void printdatabase() {
    printdocument(QCoreApplication::translate("Printing", "Zarn Database"), [](Printer& p) {
        for (int i = 1; i <= lastused; ++i)
            printentry(p, tasks[i]);
    });
}

void printreport(const Report& r) {
    printdocument(QCoreApplication::translate("Printing", "Zarn Report"), [&r](Printer& p) {
        p.tab(5);
        p.print(rangetext(r), true);
        p.endline();
        for (const ReportRow& row : r.rows)
            printreportrow(p, row, *r.by);
        p.setlinewidth(2);
        p.rule(0, p.width());
        p.endline();
        p.tab(5);
        p.setbold(true);
        p.print(r.rows.empty() ? QCoreApplication::translate("Printing", "No time recorded.")
                               : QCoreApplication::translate("Printing", "Total"),
                false);
        if (!r.rows.empty()) printtime(p, shownduration(r.total));
        p.setbold(false);
        const QString f = footer(r);
        if (f.isEmpty()) return;
        p.endline();
        for (const QString& line : f.split('\n')) {
            p.tab(5);
            p.print(line, true);
        }
    });
}

void printcommand() {
    if (svc.view->message(
            QCoreApplication::translate("Printing", "Print copy of your Zarn database?"), "Zarn",
            Buttons::YesNo, Icon::Question) == Answer::Yes)
        printdatabase();
}
