// The program's own command line: --report prints a report of the history
// and ends, --export the spans of its range as a timesheet, --status asks the running copy what it records, --help (-h) and
// --version say what they say. All of them need no display, take no lock and
// write no file, so they work beside a running copy.
// Qt's own options are Qt's; any other argument is refused before anything runs.
#pragma once

#include "platform/bus/tracker.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

struct CommandLine {
    enum Asked { Start, Help, Version, Report, Export, Status, Refused };
    Asked asked = Start;
    QString refusal;               // Refused: the line that says why, naming the argument
    QMap<QString, QString> values; // the report's (or the export's) options, by their names
};

// What the arguments after the program's name ask for.
CommandLine readcommandline(const QStringList& args);

// The exit status when the arguments ask for one of the program's options
// or are refused (2, with a line on standard error, for a bad option, date or
// argument); -1 when the program starts as usual. version prints the version
// and the sources in use, which only the program's platform knows. Runs
// within the caller's application.
int commandline(int argc, char** argv, const std::function<int()>& version);

// The report that a caller on the bus asks for with the options of --report
// in one text ("--from 2027-01-01 --by task"), as --report --format json
// makes it; a bad option is refused with the line the command line prints.
TrackerReport busreport(const QString& options);

// What --help prints; --by names the groupings of the report's table.
QString helptext();
