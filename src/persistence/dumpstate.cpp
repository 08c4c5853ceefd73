#include "persistence/dumpstate.h"

#include "core/datefmt.h"
#include "core/services.h"
#include "core/state.h"
#include "core/view.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/printer.h"

#include <type_traits>

#include <QCoreApplication>

namespace {

// A blank stands where a minus sign would, as the dump has always shown numbers.
template <typename T> QString number(T value) {
    QString text;
    if constexpr (std::is_floating_point_v<T>)
        text = QString::number(value, 'g', 15);
    else
        text = QString::number(value);
    return value < 0 ? text : " " + text;
}

// lastsave counted from the last midnight: a day less once one has passed
// since the save.
double lastsavetoday() {
    const double since = svc.clock->monotonic() - lastsavemono;
    return since > secondsofday(svc.clock->now()) ? lastsave - 86400 : lastsave;
}

} // namespace

QStringList dumplines() {
    QStringList lines;
    lines << "started : " + started;
    lines << "VarDumped at :" + svc.clock->now().toString("dd/MM/yy hh:mm");
    const auto item = [&lines](const QString& label, const QString& value) {
        lines << label + value + "#";
    };
    item("ws=", ws);
    item("pws=", pws);
    item("exename=", exename);
    item("wtl=", number(wtl));
    item("wh=", number(wh));
    item("pwtl=", number(pwtl));
    item("pwh=", number(pwh));
    item("wtask=", number(wtask));
    item("lastsave=", number(lastsavetoday()));
    item("ownerh1=", number(ownerh1));
    item("logfile=", logfile);
    item("fileopen=", number(fileopen));
    item("tempfilename=", tempfilename);
    item("lfh=", number(lfh));
    item("lastused=", number(lastused));
    item("windir=", windir);
    item("logfilepath=", logfilepath);
    item("autosavetime=", number(autosavetime));
    item("mintime=", number(mintime));
    item("daystokeep=", number(daystokeep));
    item("makebackup=", number(makebackup));
    item("autosaved=", number(autosaved ? -1 : 0));
    item("soundon=", number(soundon));
    item("lastnewlog=", number(lastnewlog));
    item("newlogthistime=", number(newlogthistime));
    item("work tasknumber=", number(work.tasknumber));
    item("work taskduration=", number(work.taskduration));
    item("work taskexe=", work.taskexe);
    item("work tasktitle=", work.tasktitle);
    item("work taskchild=", work.taskchild);
    item("work taskstardate=", work.taskstardate);
    item("work taskstartime=", work.taskstartime);
    for (int k = 1; k <= exclusioncount; ++k)
        item("exclusion" + number(k) + "= ", exclusions[k]);
    return lines;
}

void dumpstate() {
    Printer& p = *svc.printer;
    for (const QString& line : dumplines())
        p.print(line, true);
    const PrintResult result = p.enddoc();
    if (const QString text = result.message(); !text.isEmpty())
        svc.view->message(text, "Zarn", Buttons::Ok,
                          result.error.isEmpty() ? Icon::Information : Icon::Exclamation);
}

void agekeyproblem(int failure) {
    svc.view->message(QCoreApplication::translate("DumpState", "String problem again"), "Zarn",
                      Buttons::Ok, Icon::None);
    dumpstate();
    if (failure != OutOfMemory) return;
    // Out of memory for texts: nothing more can be trusted, so the program
    // ends without a save and the next start recovers from the autosave file.
    quitting = true;
    svc.view->endprogram(0);
}
