// The autosave files in the state directory. Each has a run file beside it
// (platform/runfile.h) that tells whose run made it (its settings file),
// which log file its database belongs to, and whether that run is over; so a
// start finds the autosave file of a run that could not write the tempfile
// key, and clears away what finished runs left.
#pragma once

#include <QString>
#include <QStringList>

// This run's new, empty autosave file and its run file: 0 or the error number.
int makeautosavefile(QString& path);
// A recovered autosave file stays this run's own: its run file becomes this run's.
int keepautosavefile(const QString& path);
// Removes an autosave file and its run file, unless another copy runs with them.
void removeautosavefile(const QString& path);
// The final save reached the log: this run's autosave file and run file go.
void endautosave();
// This run has no run file any more (a new start in the tests): its lock
// goes, the files stay.
void forgetrunfile();

// Sets knownlog, and writes it into this run's run file.
void setknownlog(const QString& path);
// The log file that the database of a finished run's autosave file belongs
// to; empty when not known.
QString autosavelog(const QString& autosave);

// The autosave files that the start-up recovers from, the first that loads:
// the one the tempfile key names, then, newest first, those of finished runs
// of this settings file that are not empty.
QStringList autosavecandidates();
// Removes what finished runs of this user left in the state directory and no
// start recovers: temporary files of writes that never ended, empty autosave
// files, run files without an autosave file. Autosave files with entries stay.
void tidystatedirectory();
