#include "persistence/save.h"

#include "config/settings.h"
#include "core/busy.h"
#include "core/datefmt.h"
#include "core/sampling.h"
#include "core/services.h"
#include "core/state.h"
#include "core/view.h"
#include "persistence/errorlog.h"
#include "persistence/logfile.h"
#include "persistence/undo.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/fileio.h"
#include "platform/profile.h"

namespace {

enum class Report { Save, Quit, Quiet };

QString logpath() {
    return logfilepath + "zarn.log";
}

QByteArray entrylines() {
    QByteArray out;
    for (int i = 1; i <= lastused; ++i) {
        work = tasks[i];
        if (work.taskduration > mintime * 2) out += entryline(work);
    }
    return out;
}

QString reason(int number) {
    switch (number) {
    case 14: return "out of memory";
    case 52: return "bad file name";
    case 53: return "file not found";
    case 55: return "file already open";
    case 57: return "device I/O error";
    case 58: return "file already exists";
    case 61: return "disk full";
    case 68: return "drive not available";
    case 70: return "permission denied";
    case 75: return "path/file access error";
    case 76: return "path not found";
    case linkrefused: return lastfilefailure().reason;
    default: return genericerror(number);
    }
}

void reportfailure(bool toautosave, int number, const QString& path, Report report) {
    if (report == Report::Quiet) return;
    if (toautosave) {
        if (autosavefailing) return;
        autosavefailing = true;
    }
    const QString what = toautosave ? "the autosave file " : "the log file ";
    const QString first = "Zarn could not write " + what + path + ": " + reason(number) + ".";
    QString then;
    if (report == Report::Quit)
        then = "Zarn keeps its autosave file, and the next start recovers the database from it.";
    else if (toautosave)
        then = "The database stays in memory. Zarn says this again only after an autosave has "
               "worked.";
    else
        then = "The database stays in memory, and the log file keeps its last saved state.";
    logerror(first);
    svc.view->message(first + "\r\n" + then, "Zarn", Buttons::Ok, Icon::Exclamation);
}

// A failure of the backup goes to the error log only; the backup goes on.
void backupfailed(int number) {
    switch (number) {
    // The log's path: logfile is still empty when start-up loaded no log.
    case 53: logerror("ERROR 53: Logfile doesn't exist " + logpath()); break;
    case 68: logerror("ERROR 68: Drive " + mountpointof(logpath()) + ": not available."); break;
    case 76:
        logerror("ERROR 76: That path doesn't exist." + logfilepath +
                 "\r\nUsing Windows directory for logfile");
        logfilepath = windir + "/";
        writesetting("database", "logfilepath", logfilepath);
        break;
    default: logerror(fileerror(number));
    }
}

int save(bool toautosave, Report report) {
    if (!dbchanged) return 0;
    BusyGuard guard;
    int r;
    QString target;
    const QByteArray lines = entrylines();
    if (toautosave) {
        target = tempfilename;
        lfh = 1;
        r = target.isEmpty() ? 52 : writefileatomic(target, lines);
    } else {
        svc.view->setcaption("Saving Zarn logfile");
        r = createlogfile(lines);
        target = logpath();
        svc.view->setcaption("Zarn");
    }
    if (r != 0) {
        reportfailure(toautosave, r, target, report);
        return r;
    }
    const QDateTime now = svc.clock->now();
    lastsave = secondsofday(now);
    lastsavemono = svc.clock->monotonic();
    autosaved = true;
    if (toautosave) {
        autosavefailing = false;
    } else {
        dbchanged = false;
        loadfromautosave = false;
        recovered = false;
        setundokind(undokind); // the resting offer names the log again
        // After a crash the next start reads the autosave file in place of the
        // log, so it never holds less than the log: the same lines, or none.
        if (ownautosavefile(tempfilename) && writefileatomic(tempfilename, lines) != 0)
            removefile(tempfilename);
        // Only the log enables a reload: after a recovery the log lacks entries
        // that an autosave may already hold.
        svc.view->setreloadenabled(true);
    }
    svc.view->updatestatus();
    return 0;
}

} // namespace

int savedatabase(bool toautosave) {
    return save(toautosave, Report::Save);
}

int createlogfile(const QByteArray& entries) {
    const QByteArray data = logheading + entries;
    const bool backup = makebackup == 1 && !backupsoff && !logunreadable;
    QString tmp;
    int r = preparefile(logpath(), data, tmp);
    if (r == 76) {
        // A lost directory moves the log to the Windows directory, with the
        // backup's message, also when no backup is made: otherwise every save
        // would fail for the rest of the run.
        if (backup)
            backuplogfile();
        else
            backupfailed(76);
        r = preparefile(logpath(), data, tmp);
        if (r != 0) return r;
    } else if (r != 0) {
        return r;
    } else if (logunreadable) {
        r = keeplogaside("unreadable", "Zarn could not read the log file " + logpath() + ".");
        if (r != 0) {
            removefile(tmp);
            return r;
        }
        logunreadable = false;
    } else if (backup) {
        backuplogfile();
    }
    lfh = 1;
    r = commitfile(tmp, logpath());
    if (r != 0) return r;
    logfile = logpath();
    // Rewritten only when the day changed: the settings file has its own flush.
    const QString today = QString::number(daynumber(svc.clock->now().date()));
    if (profilestring(inipath(), "autosave", "newlogfile", QString()) != today)
        writesetting("autosave", "newlogfile", today);
    fileopen = 1;
    return 0;
}

void backuplogfile() {
    svc.view->setcaption("Making backup of logfile");
    // The log keeps its name until the new one is renamed over it, so there
    // is always a zarn.log; the paths are taken anew after each step because
    // a lost directory moves them.
    if (int r = removefile(logfilepath + "zarn.bak")) backupfailed(r);
    if (int r = linkorcopy(logfilepath + "zarn.log", logfilepath + "zarn.bak")) backupfailed(r);
    svc.view->setcaption("Zarn");
}

int keeplogaside(const QString& kind, const QString& why) {
    const QString log = logpath();
    for (int n = 1; n < 10000; ++n) {
        const QString aside = log + "." + kind + "-" + QString::number(n);
        const int r = linkorcopy(log, aside);
        if (r == 58) continue;
        if (r == 53) return 0;
        if (r != 0) return r;
        logerror(why + " It is kept as " + aside + ".");
        svc.view->message(why + "\r\nIt is kept as " + aside + ", and a new log file begins.",
                          "Zarn", Buttons::Ok, Icon::Exclamation);
        return 0;
    }
    return 58;
}

void newautosavefile() {
    const QString previous = tempfilename;
    const bool carry = recovered && ownautosavefile(previous);
    const QString dir = statedirectory();
    QString path;
    int r = makedirectory(dir);
    if (r == 0) r = maketempfile(dir, "ZAR", path);
    // A recovered database lives in one file at every moment: the new file
    // holds it before the old one goes.
    if (r == 0 && carry) r = writefileatomic(path, entrylines());
    if (r == 0) r = writesetting("autosave", "tempfile", path);
    if (r == 0) {
        tempfilename = path;
        if (carry) removefile(previous);
        return;
    }
    if (!path.isEmpty()) removefile(path);
    // A recovered file stays this run's autosave file; otherwise there is none.
    if (!carry) tempfilename.clear();
    reportfailure(true, r, path.isEmpty() ? dir + "/ZAR" : path, Report::Save);
}

void quitprogram() {
    BusyGuard guard;
    closingdown = true; // what goes wrong now is written to the error log only
    pendingmode = 0;
    creditwaitingsamples(); // the time worked behind an open question goes into the log too
    if (quitting) return;   // out of memory while crediting: the autosave is what stays
    if (save(false, Report::Quit) != 0) {
        save(true, Report::Quiet);
    } else {
        if (ownautosavefile(tempfilename)) removefile(tempfilename);
        tempfilename.clear();
        writesetting("autosave", "tempfile", "");
    }
    quitting = true;
    svc.view->endprogram();
}

void savecommand() {
    pendingmode = 0;
    savedatabase(false);
}
