#include "persistence/errorlog.h"

#include "core/datefmt.h"
#include "core/services.h"
#include "core/state.h"
#include "core/view.h"
#include "platform/clock.h"
#include "platform/fileio.h"

#include <QCoreApplication>

QString genericerror(int number) {
    return "ERROR " + QString(number < 0 ? "" : " ") + QString::number(number) + ": occurred.";
}

QString fileerror(int number) {
    const FileFailure f = lastfilefailure();
    if (f.number != number || f.path.isEmpty()) return genericerror(number);
    return genericerror(number) + "\r\n" + f.path + ": " + f.reason;
}

QString failurereason(int number) {
    const FileFailure f = lastfilefailure();
    return f.number == number && !f.reason.isEmpty() ? f.reason : genericerror(number);
}

void logerror(const QString& text) {
    const QDateTime now = svc.clock->now();
    const QString line = formatdate(now.date(), shortdatefmt) + formattime(now.time(), timesep) +
                         " " + QString::number(lastused).rightJustified(3, '0') + " " + text +
                         "\r\n";
    const QByteArray data = line.toUtf8();
    const QString beside = logfilepath + "zarn.err", fallback = windir + "/zarn.err";
    // When the log directory is gone, the failure that says so is still kept.
    const int r = appendfile(beside, data);
    if (r == 0 || beside == fallback) return;
    const QString why = lastfilefailure().reason;
    appendfile(fallback, data);
    // A link that is not followed is told once a run, with the file that has the lines.
    if (r == LinkRefused && !errorlogrefused) {
        errorlogrefused = true;
        svc.view->message(
            QCoreApplication::translate("ErrorLog", "Zarn does not write to the error log %1: %2.")
                    .arg(beside, why) +
                "\r\n" +
                QCoreApplication::translate("ErrorLog", "Its lines go to %1 instead.")
                    .arg(fallback),
            "Zarn", Buttons::Ok, Icon::Exclamation);
    }
}
