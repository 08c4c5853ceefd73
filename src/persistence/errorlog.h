// The error log beside the log file.
#pragma once

#include <QString>

// "ERROR ", the number with one leading blank (or a minus sign), ": occurred."
QString genericerror(int number);
// The same, and below it the file and the system's reason when the failure
// came from a file.
QString fileerror(int number);
// The system's reason for the last failure of a file when it had this
// number, else the text of genericerror.
QString failurereason(int number);
// Appends one stamped line; a failure to write it never stops the program.
void logerror(const QString& text);
