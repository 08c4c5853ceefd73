// Saving the database: the log file, its backup, the autosave file, quit.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Writes the database to the autosave file (toautosave) or the log file.
// Returns 0, or the error number of a save that failed: the previous file is
// then intact and dbchanged is still set. A failed save to the log is shown
// every time, a failed autosave once until an autosave works again.
int savedatabase(bool toautosave);
// Writes the log file anew, the heading line and then entries: the new file
// is complete on disk before the backup is made and it is renamed over the
// old one. A log that the database did not come from (knownlog) is kept
// aside instead of backed up. Returns 0 or the error number.
int createlogfile(const QByteArray& entries = {});
void backuplogfile();
// Gives the log file a second name that replaces nothing, logfilepath +
// "zarn.log." + kind + "-" + a number, and tells the user once, with why;
// the file at the log's path may then be replaced (knownlog). Returns 0 also
// when there is no log file to keep, or the error number.
int keeplogaside(const QString& kind, const QString& why);
// Creates this run's autosave file and names it in zarn.ini. After a
// recovery the database goes into it at once, and only then is the recovered
// file deleted; then what finished runs left in the state directory goes.
void newautosavefile();
// The final save, the autosave file removed, the program ended. When the
// save fails, the autosave file gets the newest database and stays, named in
// zarn.ini, for the next start to recover. When neither file can be written
// the program says so and ends with status 1.
void quitprogram();
// The same for the user's Quit in the window: its messages are shown.
void quitcommand();
// Runs between the autosave file's and the log's write of a save to the log
// (tests stop the program there).
extern std::function<void()> betweenwrites;
// The File menu's Save.
void savecommand();
