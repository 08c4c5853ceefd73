// The printed copy of the task database, and of a report.
#pragma once

#include "core/report.h"

class Printer;

// Prints every entry in the order of the database, on the default printer.
void printdatabase();
// The File menu's Print: asks first; No does nothing.
void printcommand();
void printreport(const Report& r);
// A time at the right edge of the line after the text printed last; the
// line ends after it.
void printtime(Printer& p, const QString& time);
