#include "windows/printing.h"

#include "core/services.h"
#include "core/sorting.h"
#include "core/state.h"
#include "core/view.h"
#include "platform/printer.h"

#include <QApplication>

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
    const double textend = p.currentx();
    const double textline = p.currenty();
    p.tab(100);
    const QString time = formatduration(t.taskduration, DurationStyle::Print);
    const double timex = p.width() - (p.textwidth(time) + 500);
    // A long title on a narrow page can reach the time's place before column
    // 100; the time then goes to the next line too, so the two never overprint.
    if (p.currenty() == textline && textend + p.textwidth(" ") > timex) p.endline();
    p.setx(timex);
    p.print(time, true);
    p.tab(15);
    p.setbold(false);
    p.print(t.taskexe, true);
    p.sety(p.currenty() + 50);
}

} // namespace

void printdatabase() {
    PrintResult result;
    {
        WaitPointer wait;
        Printer& p = *svc.printer;
        const QString title = "Zarn Database";
        p.setbold(true);
        const double body = p.fontsize();
        p.setfontsize(24);
        const double w = p.textwidth(title);
        p.endline();
        p.setx((p.width() - w) / 2);
        p.print(title, true);
        p.setfontsize(body);
        p.endline();
        p.setbold(false);
        p.setlinewidth(6);
        p.rule(0, p.width());
        p.endline();
        for (int i = 1; i <= lastused; ++i)
            printentry(p, tasks[i]);
        result = p.enddoc();
    }
    if (const QString text = result.message(); !text.isEmpty())
        svc.view->message(text, "Zarn", Buttons::Ok,
                          result.error.isEmpty() ? Icon::Information : Icon::Exclamation);
}

void printcommand() {
    if (svc.view->message("Print copy of your Zarn database?", "Zarn", Buttons::YesNo,
                          Icon::Question) == Answer::Yes)
        printdatabase();
}
