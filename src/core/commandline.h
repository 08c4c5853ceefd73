// The program's own command line: --report prints a report of the history
// and ends, --help and --version say what they say. All of them need no
// display, take no lock and write no file, so they work beside a running copy.
#pragma once

#include <QString>

#include <functional>

// The exit status when the arguments hold one of these options (2 with a
// line on standard error for a bad option or date); -1 when they hold none
// and the program starts as usual. version prints the version and the
// sources in use, which only the program's platform knows.
int commandline(int argc, char** argv, const std::function<int()>& version);

// What --help prints; --by names the groupings of the report's table.
QString helptext();
