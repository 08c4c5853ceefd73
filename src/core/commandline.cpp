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

#include <QMap>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

const QStringList flags = {"--report", "--help", "--version"};
const QStringList valued = {"--from", "--to", "--by", "--host", "--format"};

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
    return "Usage: zarn [--report [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--by " +
           groupingnames().join('|') +
           "]\n"
           "                      [--host NAME] [--format text|csv|json]]\n"
           "       zarn --help | --version\n"
           "\n"
           "Without options Zarn starts in the desktop session and records which task\n"
           "each 30 seconds of your time goes to.\n"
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
           "  --help            show this text and end\n"
           "  --version         show the version and end\n";
}

namespace {

struct Arguments {
    QStringList flags;
    QMap<QString, QString> values;
};

// A bad command line: said in one line, and status 2.
struct Refusal {
    QString text;
};

std::optional<Refusal> parse(const QStringList& args, Arguments& out) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString name = a.section('=', 0, 0);
        if (flags.contains(name)) {
            if (a.contains('=')) return Refusal{name + " takes no value"};
            out.flags << a;
        } else if (valued.contains(name)) {
            if (a.contains('='))
                out.values[name] = a.section('=', 1);
            else if (i + 1 < args.size())
                out.values[name] = args[++i];
            else
                return Refusal{name + " needs a value"};
        } else {
            return Refusal{"unknown option " + a + " (zarn --help lists the options)"};
        }
    }
    if (!out.flags.contains("--report") && !out.flags.contains("--help") &&
        !out.flags.contains("--version"))
        return Refusal{out.values.firstKey() + " goes with --report"};
    return std::nullopt;
}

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

int report(const Arguments& args) {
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

    const Report r = makereport(historyfolder(), range, *by, host, today);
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
    const bool ours = std::any_of(args.begin(), args.end(), [](const QString& a) {
        const QString name = a.section('=', 0, 0);
        return flags.contains(name) || valued.contains(name);
    });
    // Other arguments are Qt's (-platform, -style ...), as they always were.
    if (!ours) return -1;
    Arguments parsed;
    if (const std::optional<Refusal> bad = parse(args, parsed)) return refuse(bad->text);
    if (parsed.flags.contains("--help")) {
        writestdout(helptext().toUtf8());
        return 0;
    }
    if (parsed.flags.contains("--version")) return version();
    return report(parsed);
}
