// The archive of retired logs: when a new log begins, the log it replaces
// gets a dated name in archive/ beside it, so that no log is lost to the
// daystokeep rule.
#pragma once

#include <QString>

QString archivefolder(); // logfilepath + "archive/"
// A second name in the archive for the log file, zarn-YYYYMMDD-HHMM.log after
// the time of its last save, that never replaces another (-2, -3 ... where
// the name is taken); nothing to do where there is no log or the archive
// already holds it. 0 or the error number; name: the file in the archive.
int archivelog(QString& name);
// The log retires at the start of a run: archived, and then it may be
// replaced. Where it cannot be archived it is kept aside beside the log; where
// that fails too, the first save keeps it aside or fails.
void retirelog();
// Removes what the archive holds from more than archivekeepdays days ago,
// after the dates in the names; keep is never removed.
void prunearchive(const QString& keep);
