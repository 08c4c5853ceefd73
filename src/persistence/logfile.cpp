#include "persistence/logfile.h"

#include "config/settings.h"
#include "core/busy.h"
#include "core/sampling.h"
#include "core/services.h"
#include "core/sorting.h"
#include "core/taskdb.h"
#include "core/view.h"
#include "persistence/archive.h"
#include "persistence/autosave.h"
#include "persistence/errorlog.h"
#include "persistence/save.h"
#include "platform/desktop.h"
#include "platform/fileio.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Made before main: the quit that runs at exit, after the X server went,
// comes after the function statics made during the run are gone.
const QRegularExpression autosavename("^ZAR[A-Za-z0-9]{6}$");

QString logpath() {
    return logfilepath + "zarn.log";
}

void switchtolog() {
    logfile = logpath();
    loadfromautosave = false;
}

// A text as every title is cleaned; most are plain ASCII and need nothing.
QString clean(const QString& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f && c != '"';
    });
    return cuttext(plain ? text : cleantitle(text), maxtextlength);
}

// Reads the records into tasks, each stored as soon as it is read; 0, or 62
// when the data ends inside a record.
int readrecords(const QByteArray& data, bool autosave) {
    RecordReader reader(data);
    if (!autosave) {
        taskrecord heading;
        if (!reader.read(heading)) return 62;
    }
    int n = 0;
    while (!reader.atend() && n <= maxrecords - 1) {
        if (!reader.read(work)) return 62;
        for (QString* s : {&work.taskstardate, &work.taskstartime, &work.taskexe, &work.tasktitle,
                           &work.taskchild, &work.startcode})
            *s = clean(*s);
        work.taskduration = int16_t(work.taskduration * 2);
        tasks[++n] = work;
        lastused = n;
    }
    return 0;
}

void finish(bool autosave) {
    if (autosave) tempfilename = logfile; // the file recovered, for newautosavefile
    switchtolog();
    if (autosave) {
        // The log lacks these entries until the next save to it; a reload
        // from it would drop them.
        recovered = true;
        dbchanged = true;
        svc.view->setreloadenabled(false);
    } else {
        logunreadable = false;
        setknownlog(logpath());
    }
    rebuildagekeys();
    sortdatabase();
}

// The message of a failure outside the table; true when the user tries again.
bool retry(int number) {
    const QString text = fileerror(number);
    const Answer a = svc.view->message(text, "Zarn", Buttons::RetryCancel, Icon::None);
    logerror(text);
    return a == Answer::Retry;
}

// The log was neither read nor started anew: a file at its path that this run
// did not keep aside is never replaced by a save (kept: it has a second name).
void notloaded(bool kept) {
    if (kept) return;
    logunreadable = true;
    setknownlog(QString());
}

// True when the entries came from an autosave file: the first of autosaves
// that loads. autosaveonly: the start-up's completion of the last run's
// save, which never falls back to the log.
bool load(QStringList autosaves, bool autosaveonly) {
    BusyGuard guard;
    loadfromautosave = false; // taken by this load: every load leaves it clear
    bool newlog = false;      // the log could not be used and a new one is being started
    bool kept = false;        // the log has a second name
    for (;;) {
        const bool autosave = !autosaves.isEmpty();
        logfile = autosave ? autosaves.first() : logpath();
        int r;
        if (newlog) {
            backupsoff = true;
            r = createlogfile();
            if (r == 0) {
                // The new log holds only its heading; the entries in memory
                // reach it at the next save.
                if (lastused > 0) dbchanged = true;
                switchtolog();
                return false;
            }
        } else if (autosave && !ownautosavefile(logfile)) {
            r = 53; // another file is neither read nor deleted
        } else {
            QByteArray data;
            lfh = 1;
            r = readfile(logfile, data);
            if (r == 0 && RecordReader(data).atend()) {
                if (!autosave) {
                    finish(false);
                    return false;
                }
                r = 53; // the empty autosave file stays where it is
            } else if (r == 0) {
                r = readrecords(data, autosave);
                if (r == 0) {
                    finish(autosave);
                    return autosave;
                }
            }
        }

        if (autosave) {
            if (r != 53 && r != 55 && r != 62 && r != 68 && r != 76 && retry(r)) continue;
            autosaves.removeFirst();
            if (!autosaves.isEmpty()) continue;
            if (autosaveonly) {
                lastused = 0;
                switchtolog();
                return false;
            }
            switchtolog();
            continue;
        }
        // While the new log is being started, the answers for a missing or
        // damaged file would only start it again: those count as any other.
        const bool again = newlog && (r == 53 || r == 55 || r == 62);
        switch (again ? 0 : r) {
        case 53: newlog = true; continue;
        case 55:
        case 62:
            // The file is replaced by a new log only once it has a second name.
            if (keeplogaside(r == 62 ? "damaged" : "unreadable",
                             r == 62
                                 ? "The log file " + logpath() + " ends inside an entry."
                                 : "Zarn could not read the log file " + logpath() + ".") != 0) {
                notloaded(false);
                return false;
            }
            kept = newlog = true;
            continue;
        case 68:
            svc.view->message("ERROR 68: Drive " + mountpointof(logpath()) + ": not available.",
                              "Zarn", Buttons::Ok, Icon::None);
            // Never a new log here: it would replace the log as soon as the drive is back.
            notloaded(kept);
            return false;
        case 76:
            if (logfilepath != windir + "/") {
                svc.view->message("ERROR 76: That path doesn't exist." + logfilepath, "Zarn",
                                  Buttons::Ok, Icon::None);
                logfilepath = windir + "/";
                writesetting("database", "logfilepath", logfilepath);
                // A log already standing in the Windows directory is loaded, not emptied.
                newlog = kept = false;
                continue;
            }
            [[fallthrough]];
        default:
            if (retry(r)) continue;
            notloaded(kept);
            return false;
        }
    }
}

} // namespace

bool ownautosavefile(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && autosavename.match(info.fileName()).hasMatch() &&
           QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(statedirectory());
}

void loaddatabase() {
    load(loadfromautosave ? QStringList{tempfilename} : QStringList{}, false);
}

void loadatstartup() {
    const QStringList autosaves = autosavecandidates();
    if (newlogthistime == 0) {
        // The recovered database belongs to the log that its run knew.
        if (load(autosaves, false)) setknownlog(autosavelog(tempfilename));
        return;
    }
    // The log retires on purpose: it is archived, and the first save replaces
    // it, as a backup where backups are made.
    if (autosaves.isEmpty() || !load(autosaves, true)) {
        retirelog();
        return;
    }
    if (quitting) return;
    setknownlog(autosavelog(tempfilename));
    const QString previous = tempfilename;
    // When the save fails, the entries stay, recovered, for this run's autosave file.
    if (savedatabase(false) != 0) return;
    removeautosavefile(previous);
    for (int i = 1; i <= lastused; ++i)
        tasks[i] = blankrec;
    lastused = 0;
    rebuildagekeys();
    sortdatabase();
    retirelog(); // the last run's log, completed
}
