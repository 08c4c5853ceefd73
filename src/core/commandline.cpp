#include "core/commandline.h"

#include "core/report.h"
#include "core/sampling.h"
#include "core/services.h"
#include "core/state.h"
#include "persistence/history.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "settings/settings.h"

#include <QStringList>

#include <optional>

namespace {

const QStringList flags = {"--report", "--help", "--version"};
const QStringList valued = {"--from", "--to", "--by", "--host", "--format"};

// Qt's own options, which QCoreApplication, QGuiApplication, QApplication and
// the xcb platform take off the command line (with one dash or two): those
// that take the next argument as their value, those that take none, and
// those whose value may also follow an equals sign. -session is how a session
// manager restarts the program.
const QStringList qtvalued = {"-platform",        "-platformpluginpath",
                              "-platformtheme",   "-plugin",
                              "-qwindowgeometry", "-qwindowtitle",
                              "-qwindowicon",     "-geometry",
                              "-title",           "-icon",
                              "-session",         "-style",
                              "-stylesheet",      "-qmljsdebugger",
                              "-display",         "-name",
                              "-visual"};
const QStringList qtflags = {"-reverse", "-testability", "-widgetcount", "-nograb", "-dograb"};
const QStringList qtjoined = {"-style", "-stylesheet", "-qmljsdebugger"};

// The groupings' names, as --by takes them.
QStringList groupingnames() {
    QStringList names;
    for (const Grouping* g : reportgroupings())
        names << g->name;
    return names;
}

// "a, b or c"
QString oneof(const QStringList& names) {
    if (names.size() < 2) return names.join("");
    return names.first(names.size() - 1).join(", ") + " or " + names.last();
}

} // namespace

QString helptext() {
    QStringList described = groupingnames();
    described.first() += " (default)";
    return "Usage: zarn [Qt's options]\n"
           "       zarn --report [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--by " +
           groupingnames().join('|') +
           "]\n"
           "                     [--host NAME] [--format text|csv|json]\n"
           "       zarn -h | --help | --version\n"
           "\n"
           "Without options Zarn starts in the desktop session and records which task\n"
           "each 30 seconds of your time goes to. Qt's own options go to Qt (such as\n"
           "-platform NAME, -display DISPLAY, -style STYLE, -session ID); any other\n"
           "argument ends the program with a line that names it and status 2.\n"
           "\n"
           "  --report          print a report of the daily history and end; it needs no\n"
           "                    display and writes nothing, also while Zarn runs\n"
           "  --from DATE       the report's first day (default: the last day)\n"
           "  --to DATE         the report's last day (default: today)\n"
           "  --by KIND         group by " +
           oneof(described) +
           "\n"
           "  --host NAME       one machine's history (default: every machine together)\n"
           "  --format FORMAT   text (default), csv or json\n"
           "  -h, --help        show this text and end\n"
           "  --version         show the version and end\n";
}

namespace {

// The Qt option an argument is, with one dash, or nothing.
QString qtoption(const QString& a) {
    const QString name = a.startsWith("--") ? a.mid(1) : a;
    if (qtvalued.contains(name) || qtflags.contains(name)) return name;
    const QString joined = name.section('=', 0, 0);
    return name.contains('=') && qtjoined.contains(joined) ? joined : QString();
}

CommandLine refused(const QString& text) {
    return {CommandLine::Refused, text, {}};
}

} // namespace

CommandLine readcommandline(const QStringList& args) {
    QStringList given;
    CommandLine out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString name = a == "-h" ? QString("--help") : a.section('=', 0, 0);
        if (flags.contains(name)) {
            if (a.contains('=')) return refused(name + " takes no value");
            given << name;
        } else if (valued.contains(name)) {
            if (a.contains('='))
                out.values[name] = a.section('=', 1);
            else if (i + 1 < args.size())
                out.values[name] = args[++i];
            else
                return refused(name + " needs a value");
        } else if (const QString qt = qtoption(a); !qt.isEmpty()) {
            // Qt reads the next argument as the value, whatever it is.
            if (qtvalued.contains(qt) && !a.contains('=') && ++i >= args.size())
                return refused(a + " needs a value");
        } else {
            return refused(QString(a.startsWith('-') ? "unknown option " : "unknown argument ") +
                           a + " (zarn --help lists the options)");
        }
    }
    if (given.contains("--help"))
        out.asked = CommandLine::Help;
    else if (given.contains("--version"))
        out.asked = CommandLine::Version;
    else if (given.contains("--report"))
        out.asked = CommandLine::Report;
    else if (!out.values.isEmpty())
        return refused(out.values.firstKey() + " goes with --report");
    return out;
}

namespace {

// A date as YYYY-MM-DD, the whole text.
std::optional<QDate> isodate(const QString& text) {
    const QDate d = QDate::fromString(text, "yyyy-MM-dd");
    if (text.size() != 10 || !d.isValid()) return std::nullopt;
    return d;
}

int refuse(const QString& text) {
    writestderr("zarn: " + text);
    return 2;
}

int report(const CommandLine& args) {
    std::optional<QDate> from, to;
    for (const char* option : {"--from", "--to"}) {
        if (!args.values.contains(option)) continue;
        const QString v = args.values.value(option);
        const std::optional<QDate> d = isodate(v);
        if (!d) return refuse(QString(option) + " takes a date as YYYY-MM-DD, not \"" + v + "\"");
        (QString(option) == "--from" ? from : to) = d;
    }
    const Grouping* by = groupingnamed(args.values.value("--by", groupingnames().first()));
    if (!by)
        return refuse("--by takes " + oneof(groupingnames()) + ", not \"" + args.values["--by"] +
                      "\"");
    const QString format = args.values.value("--format", "text");
    if (format != "text" && format != "csv" && format != "json")
        return refuse("--format takes text, csv or json, not \"" + format + "\"");
    const QString host = args.values.value("--host");
    if (args.values.contains("--host") && foldername(host) != host)
        return refuse("--host takes a machine's name, not \"" + host + "\"");

    static SystemClock clock;
    svc.clock = &clock;
    // The settings as the program reads them, without making a folder.
    windir = cuttext(defaultwindir(), 4096);
    loadsettings();
    const QDate today = clock.now().date();
    const DateRange range{from.value_or(to.value_or(today)), to.value_or(today)};
    if (range.from > range.to)
        return refuse("--from " + range.from.toString(Qt::ISODate) + " is after --to " +
                      range.to.toString(Qt::ISODate));

    const Report r = makereport(reportplaces(), range, *by, host, today);
    // A folder not there holds no machine: that is what the user is told.
    const QString missing = missinghistoryfolder();
    if (missing.isEmpty() && !host.isEmpty() && !r.hosts.contains(host))
        return refuse("the history in " + historyfolder() + " holds no machine named \"" + host +
                      "\"");
    if (format == "text") {
        writestdout(reporttext(r));
    } else {
        writestdout(format == "csv" ? reportcsv(r) : reportjson(r));
        // Standard output stays plain CSV; JSON says it in its own field too.
        if (const QString f = footer(r); !f.isEmpty()) writestderr(f);
    }
    if (missing.isEmpty()) return 0;
    writestderr("zarn: the history folder " + missing +
                " ([history] folder in zarn.ini) is not there; the report holds none of it");
    return 1;
}

} // namespace

int commandline(int argc, char** argv, const std::function<int()>& version) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const CommandLine asked = readcommandline(args);
    switch (asked.asked) {
    case CommandLine::Start: return -1;
    case CommandLine::Refused: return refuse(asked.refusal);
    case CommandLine::Help: writestdout(helptext().toUtf8()); return 0;
    case CommandLine::Version: return version();
    case CommandLine::Report: return report(asked);
    }
    return -1;
}
