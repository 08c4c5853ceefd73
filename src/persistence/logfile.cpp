#include "persistence/logfile.h"

#include "core/busy.h"
#include "core/sampling.h"
#include "core/services.h"
#include "core/sorting.h"
#include "core/view.h"
#include "persistence/archive.h"
#include "persistence/autosave.h"
#include "persistence/errorlog.h"
#include "persistence/save.h"
#include "platform/desktop.h"
#include "platform/fileio.h"
#include "settings/dataplace.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Made before main: the quit that runs at exit, after the X server went,
// comes after the function statics made during the run are gone.
const QRegularExpression autosavename("^ZAR[A-Za-z0-9]{6}$");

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

// Reads the records into tasks, each stored as soon as it is read; 0, or
// InputPastEndOfFile when the data ends inside a record.
int readrecords(const QByteArray& data, bool autosave) {
    RecordReader reader(data);
    if (!autosave) {
        taskrecord heading;
        if (!reader.read(heading)) return InputPastEndOfFile;
    }
    int n = 0;
    while (!reader.atend() && n <= maxrecords - 1) {
        if (!reader.read(work)) return InputPastEndOfFile;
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
    sortdatabase();
}

// The message of a failure outside the table; true when the user tries again.
bool retry(int number) {
    const QString text = fileerror(number);
    const Answer a = svc.view->message(text, "Zarn", Buttons::RetryCancel, Icon::None);
    logerror(text);
    return a == Answer::Retry;
}

// The outcome of one attempt at a load.
enum class Outcome {
    Again,     // a retry, the next file, a new log or a moved log: one more attempt
    Over,      // the log was read or begun anew, or nothing more can be tried
    Recovered, // the entries came from an autosave file
};

// The log was neither read nor started anew: a file at its path that this run
// did not keep aside is never replaced by a save (kept: it has a second name).
Outcome notloaded(bool kept) {
    if (!kept) {
        logunreadable = true;
        setknownlog(QString());
    }
    return Outcome::Over;
}

// A load tries its sources in turn, one attempt at a time: the autosave
// files first, then the log, then a new log where the log cannot be used.
class Loader {
  public:
    // autosaveonly: the start-up's completion of the last run's save, which
    // never falls back to the log.
    Loader(QStringList autosaves, bool autosaveonly)
        : autosaves_(std::move(autosaves)), autosaveonly_(autosaveonly) {}
    Outcome attempt();

  private:
    int read(bool autosave);
    Outcome beginnewlog();
    Outcome autosavefailed(int r);
    Outcome logfailed(int r);

    QStringList autosaves_;
    bool autosaveonly_;
    bool newlog_ = false; // the log could not be used and a new one is being started
    bool kept_ = false;   // the log has a second name
};

Outcome Loader::attempt() {
    if (newlog_) return beginnewlog();
    const bool autosave = !autosaves_.isEmpty();
    logfile = autosave ? autosaves_.first() : logpath();
    if (const int r = read(autosave)) return autosave ? autosavefailed(r) : logfailed(r);
    finish(autosave);
    return autosave ? Outcome::Recovered : Outcome::Over;
}

// Reads logfile into the database: 0 or the error number. A log without
// entries leaves the database as it is.
int Loader::read(bool autosave) {
    if (autosave && !ownautosavefile(logfile))
        return FileNotFound; // another file is neither read nor deleted
    QByteArray data;
    lfh = 1;
    if (const int r = readfile(logfile, data)) return r;
    if (RecordReader(data).atend())
        return autosave ? FileNotFound : 0; // the empty autosave file stays where it is
    return readrecords(data, autosave);
}

Outcome Loader::beginnewlog() {
    logfile = logpath();
    backupsoff = true;
    if (const int r = createlogfile()) return logfailed(r);
    // The new log holds only its heading; the entries in memory reach it at
    // the next save.
    if (lastused > 0) dbchanged = true;
    switchtolog();
    return Outcome::Over;
}

Outcome Loader::autosavefailed(int r) {
    if (r != FileNotFound && r != FileAlreadyOpen && r != InputPastEndOfFile &&
        r != DriveNotAvailable && r != PathNotFound && retry(r))
        return Outcome::Again;
    autosaves_.removeFirst();
    if (!autosaves_.isEmpty()) return Outcome::Again;
    switchtolog();
    if (!autosaveonly_) return Outcome::Again;
    lastused = 0;
    return Outcome::Over;
}

Outcome Loader::logfailed(int r) {
    // While the new log is being started, the answers for a missing or
    // damaged file would only start it again: those count as any other.
    const bool again =
        newlog_ && (r == FileNotFound || r == FileAlreadyOpen || r == InputPastEndOfFile);
    switch (again ? 0 : r) {
    case FileNotFound: newlog_ = true; return Outcome::Again;
    case FileAlreadyOpen:
    case InputPastEndOfFile:
        // The file is replaced by a new log only once it has a second name.
        if (keeplogaside(
                r == InputPastEndOfFile ? "damaged" : "unreadable",
                r == InputPastEndOfFile
                    ? QCoreApplication::translate("LogFile",
                                                  "The log file %1 ends inside an entry.")
                          .arg(logpath())
                    : QCoreApplication::translate("LogFile", "Zarn could not read the log file %1.")
                          .arg(logpath())) != 0)
            return notloaded(false);
        kept_ = newlog_ = true;
        return Outcome::Again;
    case DriveNotAvailable:
        svc.view->message(
            QCoreApplication::translate("LogFile", "ERROR 68: Drive %1: not available.")
                .arg(mountpointof(logpath())),
            "Zarn", Buttons::Ok, Icon::None);
        // Never a new log here: it would replace the log as soon as the drive is back.
        return notloaded(kept_);
    case PathNotFound:
        if (logfilepath != logdirectory({})) {
            svc.view->message(
                QCoreApplication::translate("LogFile", "ERROR 76: That path doesn't exist.%1")
                    .arg(logfilepath),
                "Zarn", Buttons::Ok, Icon::None);
            movelogtodefault();
            // A log already standing in the default directory is loaded, not emptied.
            newlog_ = kept_ = false;
            return Outcome::Again;
        }
        [[fallthrough]];
    default: return retry(r) ? Outcome::Again : notloaded(kept_);
    }
}

// True when the entries came from an autosave file: the first of autosaves
// that loads.
bool load(QStringList autosaves, bool autosaveonly) {
    BusyGuard guard;
    loadfromautosave = false; // taken by this load: every load leaves it clear
    Loader loader(std::move(autosaves), autosaveonly);
    for (;;)
        if (const Outcome o = loader.attempt(); o != Outcome::Again) return o == Outcome::Recovered;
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
        if (load(autosaves, false)) setknownlog(movedlog(autosavelog(tempfilename)));
        return;
    }
    // The log retires on purpose: it is archived, and the first save replaces
    // it, as a backup where backups are made.
    if (autosaves.isEmpty() || !load(autosaves, true)) {
        retirelog();
        return;
    }
    if (quitting) return;
    setknownlog(movedlog(autosavelog(tempfilename)));
    const QString previous = tempfilename;
    // When the save fails, the entries stay, recovered, for this run's autosave file.
    if (savedatabase(false) != 0) return;
    removeautosavefile(previous);
    for (int i = 1; i <= lastused; ++i)
        tasks[i] = blankrec;
    lastused = 0;
    sortdatabase();
    retirelog(); // the last run's log, completed
}
