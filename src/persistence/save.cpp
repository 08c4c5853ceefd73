#include "persistence/save.h"

#include "core/away.h"
#include "core/busy.h"
#include "core/datefmt.h"
#include "core/sampling.h"
#include "core/services.h"
#include "core/state.h"
#include "core/view.h"
#include "persistence/autosave.h"
#include "persistence/errorlog.h"
#include "persistence/history.h"
#include "persistence/logfile.h"
#include "persistence/undo.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "platform/fileio.h"
#include "platform/profile.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDir>

std::function<void()> betweenwrites;

namespace {

enum class Report { Save, Quit, Quiet };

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
    case OutOfMemory: return QCoreApplication::translate("Save", "out of memory");
    case BadFileName: return QCoreApplication::translate("Save", "bad file name");
    case FileNotFound: return QCoreApplication::translate("Save", "file not found");
    case FileAlreadyOpen: return QCoreApplication::translate("Save", "file already open");
    case DeviceIOError: return QCoreApplication::translate("Save", "device I/O error");
    case FileAlreadyExists: return QCoreApplication::translate("Save", "file already exists");
    case DiskFull: return QCoreApplication::translate("Save", "disk full");
    case DriveNotAvailable: return QCoreApplication::translate("Save", "drive not available");
    case PermissionDenied: return QCoreApplication::translate("Save", "permission denied");
    case PathFileAccessError: return QCoreApplication::translate("Save", "path/file access error");
    case PathNotFound: return QCoreApplication::translate("Save", "path not found");
    case LinkRefused: return lastfilefailure().reason;
    default: return genericerror(number);
    }
}

void reportfailure(bool toautosave, int number, const QString& path, Report report) {
    if (report == Report::Quiet) return;
    if (toautosave) {
        if (autosavefailing) return;
        autosavefailing = true;
    }
    const QString first =
        (toautosave
             ? QCoreApplication::translate("Save", "Zarn could not write the autosave file %1: %2.")
             : QCoreApplication::translate("Save", "Zarn could not write the log file %1: %2."))
            .arg(path, reason(number));
    QString then;
    if (report == Report::Quit)
        then = QCoreApplication::translate(
            "Save",
            "Zarn keeps its autosave file, and the next start recovers the database from it.");
    else if (toautosave)
        then = QCoreApplication::translate(
            "Save", "The database stays in memory. Zarn says this again only after an autosave has "
                    "worked.");
    else
        then = QCoreApplication::translate(
            "Save", "The database stays in memory, and the log file keeps its last saved state.");
    logerror(first);
    svc.view->message(first + "\r\n" + then, "Zarn", Buttons::Ok, Icon::Exclamation);
}

// A failure of the backup goes to the error log only; the backup goes on.
void backupfailed(int number) {
    switch (number) {
    // The log's path: logfile is still empty when start-up loaded no log.
    case FileNotFound: logerror("ERROR 53: Logfile doesn't exist " + logpath()); break;
    case DriveNotAvailable:
        logerror("ERROR 68: Drive " + mountpointof(logpath()) + ": not available.");
        break;
    case PathNotFound:
        logerror("ERROR 76: That path doesn't exist." + logfilepath +
                 "\r\nUsing Windows directory for logfile");
        movelogtodefault();
        break;
    default: logerror(fileerror(number));
    }
}

// The log file holds this database, or the file at its path has a second name.
bool knowslog() {
    return !knownlog.isEmpty() && QDir::cleanPath(knownlog) == QDir::cleanPath(logpath());
}

// target: the file that was written, or that failed.
int savefiles(bool toautosave, Report report, QString& target) {
    if (!dbchanged) return 0;
    int r;
    const QByteArray lines = entrylines();
    const bool own = ownautosavefile(tempfilename);
    int first = 0; // the autosave file's write before the log's
    if (toautosave) {
        target = tempfilename;
        lfh = 1;
        r = target.isEmpty() ? BadFileName : writefileatomic(target, lines);
    } else {
        // The autosave file first: the next start reads it in place of the
        // log, so at every moment it holds the newest save, never an older one.
        if (own) first = writefileatomic(tempfilename, lines);
        if (betweenwrites) betweenwrites();
        svc.view->setcaption(QCoreApplication::translate("Save", "Saving Zarn logfile"));
        r = createlogfile(lines);
        target = logpath();
        svc.view->setcaption("Zarn");
    }
    if (r != 0) {
        // The status line tells it while the message is open, and after.
        if (!toautosave) {
            logfailure = {target, reason(r)};
            svc.view->updatestatus();
        }
        reportfailure(toautosave, r, target, report);
        return r;
    }
    const QDateTime now = svc.clock->now();
    lastsave = secondsofday(now);
    lastsavemono = svc.clock->monotonic();
    autosaved = true;
    if (toautosave || (own && first == 0)) autosavefailing = false;
    if (!toautosave) {
        logsavemono = lastsavemono;
        logsavedat = now;
        logsaved = true;
        logfailure = {};
        dbchanged = false;
        loadfromautosave = false;
        recovered = false;
        setundokind(undokind); // the resting offer names the log again
        // An autosave file older than the log would be read in its place.
        if (own && first != 0) removefile(tempfilename);
        // Only the log enables a reload: after a recovery the log lacks entries
        // that an autosave may already hold.
        svc.view->setreloadenabled(true);
    }
    svc.view->updatestatus();
    return 0;
}

int save(bool toautosave, Report report, QString& target) {
    BusyGuard guard;
    return savefiles(toautosave, report, target);
}

// The quit could write neither file: said everywhere it can be, the screen
// only where the user asked for the quit.
void reportnothingsaved(int lognumber, const QString& log, int autosavenumber) {
    const QString text =
        QCoreApplication::translate(
            "Save", "Zarn could not save the database: the work since the last save is lost.") +
        "\r\n" +
        QCoreApplication::translate("Save", "The log file %1: %2.").arg(log, reason(lognumber)) +
        "\r\n" +
        (tempfilename.isEmpty()
             ? QCoreApplication::translate("Save", "No autosave file could be made in %1.")
                   .arg(statedirectory())
             : QCoreApplication::translate("Save", "The autosave file %1: %2.")
                   .arg(tempfilename, reason(autosavenumber)));
    writestderr(text);
    logerror(text);
    svc.view->message(text, "Zarn", Buttons::Ok, Icon::Critical);
}

// The final save, the autosave file removed, the program ended; asked: the
// user's own command in the window, whose messages are shown.
void quit(bool asked) {
    BusyGuard guard;
    // A quit by a signal or the session's end waits for no answer: what goes
    // wrong is written to the error log.
    closingdown = !asked;
    pendingmode = NothingPending;
    creditwaitingsamples(); // the time worked behind an open question goes into the log too
    endstretchatquit();     // and what waited for the user's presence, into the same save
    if (quitting) return;   // out of memory while crediting: the autosave is what stays
    int status = 0;
    QString log, autosave;
    if (const int r = save(false, Report::Quiet, log)) {
        if (const int a = save(true, Report::Quiet, autosave)) {
            reportnothingsaved(r, log, a);
            status = 1;
        } else {
            reportfailure(false, r, log, Report::Quit);
        }
    } else {
        endautosave();
        tempfilename.clear();
        writesetting("autosave", "tempfile", "");
    }
    quitting = true;
    // What the history folder has not received yet waits in the local journal.
    endjournal();
    svc.view->endprogram(status);
}

} // namespace

int savedatabase(bool toautosave) {
    QString target;
    return save(toautosave, Report::Save, target);
}

int createlogfile(const QByteArray& entries) {
    const QByteArray data = logheading + entries;
    QString tmp;
    int r = preparefile(logpath(), data, tmp);
    QString lost; // the log's directory, when it was not there
    if (r == PathNotFound) {
        // A lost directory moves the log to the Windows directory, with the
        // backup's message also when no backup is made: otherwise every save
        // would fail for the rest of the run.
        lost = logfilepath;
        backupfailed(PathNotFound);
        r = preparefile(logpath(), data, tmp);
    }
    if (r != 0) return r;
    // A log that this database did not come from (one that could not be
    // read, or stood already where the log moved to) is kept, not backed up:
    // the next backup would delete it.
    if (!knowslog()) {
        r = logunreadable
                ? keeplogaside("unreadable", QCoreApplication::translate(
                                                 "Save", "Zarn could not read the log file %1.")
                                                 .arg(logpath()))
                : keeplogaside(
                      "unread",
                      QCoreApplication::translate(
                          "Save", "The database in memory did not come from the log file %1.")
                          .arg(logpath()));
        if (r != 0) {
            removefile(tmp);
            return r;
        }
    } else if (makebackup == 1 && !backupsoff) {
        backuplogfile();
    }
    lfh = 1;
    r = commitfile(tmp, logpath());
    if (r != 0) return r;
    logfile = logpath();
    logunreadable = false;
    setknownlog(logpath());
    // The user looks for the log where the settings said it was.
    if (!lost.isEmpty())
        svc.view->message(
            QCoreApplication::translate(
                "Save",
                "The log's directory %1 is not there: Zarn saved the log as %2 and keeps it "
                "there from now on.")
                .arg(lost, logpath()),
            "Zarn", Buttons::Ok, Icon::Exclamation);
    // Rewritten only when the day changed: the settings file has its own flush.
    const QString today = QString::number(daynumber(svc.clock->now().date()));
    if (profilestring(inipath(), "autosave", "newlogfile", QString()) != today)
        writesetting("autosave", "newlogfile", today);
    fileopen = 1;
    return 0;
}

void backuplogfile() {
    svc.view->setcaption(QCoreApplication::translate("Save", "Making backup of logfile"));
    // The log keeps its name until the new one is renamed over it, so there
    // is always a zarn.log; the paths are taken anew after each step because
    // a lost directory moves them.
    if (int r = removefile(logfilepath + "zarn.bak")) backupfailed(r);
    if (int r = linkorcopy(logpath(), logfilepath + "zarn.bak")) backupfailed(r);
    svc.view->setcaption("Zarn");
}

int keeplogaside(const QString& kind, const QString& why) {
    const QString log = logpath();
    for (int n = 1; n < 10000; ++n) {
        const QString aside = log + "." + kind + "-" + QString::number(n);
        const int r = linkorcopy(log, aside);
        if (r == FileAlreadyExists) continue;
        if (r != 0 && r != FileNotFound) return r;
        // With a second name, or none there: replacing it loses nothing.
        setknownlog(log);
        if (r == FileNotFound) return 0;
        logerror(why + " " + QCoreApplication::translate("Save", "It is kept as %1.").arg(aside));
        svc.view->message(
            why + "\r\n" +
                QCoreApplication::translate("Save", "It is kept as %1, and a new log file begins.")
                    .arg(aside),
            "Zarn", Buttons::Ok, Icon::Exclamation);
        return 0;
    }
    return FileAlreadyExists;
}

void newautosavefile() {
    const QString previous = tempfilename;
    const bool carry = recovered && ownautosavefile(previous);
    const QString dir = statedirectory();
    QString path;
    int r = makedirectory(dir);
    if (r == 0) r = makeautosavefile(path);
    // A recovered database lives in one file at every moment: the new file
    // holds it before the old one goes.
    if (r == 0 && carry) r = writefileatomic(path, entrylines());
    if (r != 0) {
        if (!path.isEmpty()) removeautosavefile(path);
        // A recovered file stays this run's autosave file; otherwise there is none.
        if (carry)
            keepautosavefile(previous);
        else
            tempfilename.clear();
        reportfailure(true, r, path.isEmpty() ? dir + "/ZAR" : path, Report::Save);
    } else {
        tempfilename = path;
        // Without the key the autosave goes on: after a crash the next start
        // finds the file by its run file.
        if (const int k = writesetting("autosave", "tempfile", path)) {
            const QString text = QCoreApplication::translate(
                                     "Save", "Zarn could not write the settings file %1: %2.")
                                     .arg(inipath(), reason(k));
            logerror(text);
            svc.view->message(
                text + "\r\n" +
                    QCoreApplication::translate(
                        "Save", "The autosave file %1 works all the same: after a crash the next "
                                "start finds it.")
                        .arg(path),
                "Zarn", Buttons::Ok, Icon::Exclamation);
        }
        if (carry) removeautosavefile(previous);
    }
    // What finished runs left goes only now, after the recovered file.
    tidystatedirectory();
}

void quitprogram() {
    quit(false);
}

void quitcommand() {
    quit(true);
}

void savecommand() {
    pendingmode = NothingPending;
    savedatabase(false);
}
