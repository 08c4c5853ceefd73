// Saving the database: the log file, its backup, the autosave file, quit.
#pragma once

// Writes the database to the autosave file (toautosave) or the log file.
// Returns 0, or the error number of a save that failed: the previous file is
// then intact and dbchanged is still set.
int savedatabase(bool toautosave);
// Starts a rewrite of the log file: backup, newlogfile key, heading line.
// Returns 0 or the error number.
int createlogfile();
void backuplogfile();
void newautosavefile();
// The final save, the autosave file removed, the program ended.
void quitprogram();
// The File menu's Save.
void savecommand();
