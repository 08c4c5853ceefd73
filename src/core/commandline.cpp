/*
 * Reads the command line and answers what can be answered without starting the tracker: help,
 * version, a report, an export or the status of the running program. commandline hands the
 * arguments to readcommandline, which sorts them into one action and its values, and the action
 * then checks the values itself. Reports and exports both go through a ReportOptions and
 * reportoutput, and busreport takes the same path for a request over the bus. A refusal travels
 * back as a text, and refuse prints it and gives status 2.
 */
#include "core/commandline.h"

#include "core/report.h"
#include "core/sampling.h"
#include "core/services.h"
#include "core/state.h"
#include "persistence/history.h"
#include "platform/bus/statusquery.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <optional>

namespace {

const QStringList flags = {"--report", "--export", "--status", "--help", "--version"};
// The options that take a value. busreport accepts these alone, so an option added here is let
// through there as well.
const QStringList valued = {"--from", "--to", "--by", "--host", "--project", "--format"};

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
    // The order is that of reportgroupings(), and it matters: the first name is the default of
    // --by, both in reportoptions and in the help text.
    QStringList names;
    for (const Grouping* g : reportgroupings())
        names << g->name;
    return names;
}

// The export's formats, as --format takes them with --export.
const QStringList exportformatnames = {"ical", "timewarrior", "csv", "json"};
// In the same order as exportformatnames: exportoptions looks a name up there and takes the format
// at the same index here. A new format goes into both lists at the same place.
const ExportFormat exportformats[] = {ExportFormat::ICal, ExportFormat::Timewarrior,
                                      ExportFormat::Csv, ExportFormat::Json};

// "a, b or c"
QString oneof(const QStringList& names) {
    // A single name stands alone, and no names give an empty text; the line below needs at least
    // two.
    if (names.size() < 2) return names.join("");
    // The four export formats become "ical, timewarrior, csv or json".
    return QCoreApplication::translate("CommandLine", "%1 or %2")
        .arg(names.first(names.size() - 1).join(", "), names.last());
}

} // namespace

// Builds the text from the groupings and export formats themselves, so a new one shows up in it by
// itself. There must be at least one grouping, since the first is marked as the default.
QString helptext() {
    QStringList described = groupingnames();
    described.first() =
        QCoreApplication::translate("CommandLine", "%1 (default)").arg(described.first());
    // %1 is the groupings joined by bars for the usage line, %2 the same names as a phrase with
    // the default marked, and %3 the export formats joined by bars. One arg call fills all three
    // at once, so a percent sign in a name is not taken for a place to fill.
    return QCoreApplication::translate(
               "CommandLine",
               "Usage: zarn [Qt's options]\n"
               "       zarn --report [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--by %1]\n"
               "                     [--host NAME] [--project NAME] [--format text|csv|json]\n"
               "       zarn --export --format %3 [--from YYYY-MM-DD]\n"
               "                     [--to YYYY-MM-DD] [--host NAME] [--project NAME]\n"
               "       zarn --status [--format text|json|waybar]\n"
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
               "  --by KIND         group by %2\n"
               "  --host NAME       one machine's history (default: every machine together)\n"
               "  --project NAME    only that project's time (projects.ini in the history\n"
               "                    folder gives tasks their projects; else Uncategorised)\n"
               "  --format FORMAT   text (default), csv or json\n"
               "  --export          print the spans of the range (--from, --to, --host and\n"
               "                    --project as the report takes them) as a timesheet and end;\n"
               "                    --format: ical (iCalendar events), timewarrior (the JSON of\n"
               "                    timew export), csv or json (a span a line or an object)\n"
               "  --status          one line on what the running Zarn records now, and today's\n"
               "                    total; status 3 when none runs. --format: text (default),\n"
               "                    json, or waybar (a custom module's JSON)\n"
               "  -h, --help        show this text and end\n"
               "  --version         show the version and end\n")
        .arg(groupingnames().join('|'), oneof(described), exportformatnames.join('|'));
}

namespace {

// The Qt option an argument is, with one dash, or nothing.
QString qtoption(const QString& a) {
    // Qt takes its options with one dash or two: "--style" is looked up as "-style".
    const QString name = a.startsWith("--") ? a.mid(1) : a;
    if (qtvalued.contains(name) || qtflags.contains(name)) return name;
    // "-style=fusion" gives "-style", while "-platform=xcb" gives nothing and is refused as
    // unknown, because -platform takes its value as the next argument only.
    const QString joined = name.section('=', 0, 0);
    return name.contains('=') && qtjoined.contains(joined) ? joined : QString();
}

// The text comes without "zarn: ", which refuse puts in front when it prints it.
CommandLine refused(const QString& text) {
    return {CommandLine::Refused, text, {}};
}

// An option's value, joined by "=" or the next word, into values; false when
// there is none.
bool takevalue(const QStringList& words, qsizetype& i, QMap<QString, QString>& values) {
    // With the value in the next word, i is moved onto that word, so the caller's loop steps past
    // it. The word is taken whatever it looks like, even with a leading dash. An option given
    // twice keeps its last value.
    const QString& a = words[i];
    const QString name = a.section('=', 0, 0);
    // Only the first equals sign parts name and value: "--project=a=b" gives the project "a=b".
    if (a.contains('='))
        values[name] = a.section('=', 1);
    else if (i + 1 < words.size())
        values[name] = words[++i];
    else
        return false;
    return true;
}

QString needsvalue(const QString& name) {
    return QCoreApplication::translate("CommandLine", "%1 needs a value").arg(name);
}

} // namespace

// Works in two passes: the first sorts each argument and stops at the first it cannot place, the
// second checks that each value given belongs to the action asked for. The values themselves, such
// as dates and formats, are not judged here but by the action that uses them.
CommandLine readcommandline(const QStringList& args) {
    QStringList given;
    CommandLine out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // -h becomes --help here, so the checks below know one name only. For the others the part
        // before an equals sign decides what the argument is.
        const QString name = a == "-h" ? QString("--help") : a.section('=', 0, 0);
        if (flags.contains(name)) {
            // "--report=x" is refused instead of having its value dropped.
            if (a.contains('='))
                return refused(
                    QCoreApplication::translate("CommandLine", "%1 takes no value").arg(name));
            given << name;
        } else if (valued.contains(name)) {
            if (!takevalue(args, i, out.values)) return refused(needsvalue(name));
        } else if (const QString qt = qtoption(a); !qt.isEmpty()) {
            // Qt reads the next argument as the value, whatever it is.
            if (qtvalued.contains(qt) && !a.contains('=') && ++i >= args.size())
                return refused(
                    QCoreApplication::translate("CommandLine", "%1 needs a value").arg(a));
        } else {
            // The text depends on the leading dash: a stray word is called an argument, the rest
            // an option.
            return refused(
                (a.startsWith('-')
                     ? QCoreApplication::translate(
                           "CommandLine", "unknown option %1 (zarn --help lists the options)")
                     : QCoreApplication::translate(
                           "CommandLine", "unknown argument %1 (zarn --help lists the options)"))
                    .arg(a));
        }
    }
    // Where several are given, this order decides and not the order on the command line: "--report
    // --help" prints the help.
    if (given.contains("--help"))
        out.asked = CommandLine::Help;
    else if (given.contains("--version"))
        out.asked = CommandLine::Version;
    else if (given.contains("--report"))
        out.asked = CommandLine::Report;
    else if (given.contains("--export"))
        out.asked = CommandLine::Export;
    else if (given.contains("--status"))
        out.asked = CommandLine::Status;
    // Values are checked after the action is known, so "--from" may stand before "--report". They
    // are checked for each action: "--help --from 2024-01-01" is refused too. QMap gives its keys
    // sorted, so of several misplaced options the first by name is the one reported.
    for (const QString& name : out.values.keys()) {
        if (out.asked == CommandLine::Report ||
            (out.asked == CommandLine::Export && name != "--by") ||
            (out.asked == CommandLine::Status && name == "--format"))
            continue;
        // QT_TRANSLATE_NOOP only marks the texts for the translation tools and leaves them as they
        // are; the translate call below does the lookup. Each text must therefore stand here as a
        // literal, with the same context as that call.
        const char* with =
            name == "--format"
                ? QT_TRANSLATE_NOOP("CommandLine", "%1 goes with --report, --export or --status")
            : name == "--by"
                ? QT_TRANSLATE_NOOP("CommandLine", "%1 goes with --report")
                : QT_TRANSLATE_NOOP("CommandLine", "%1 goes with --report or --export");
        return refused(QCoreApplication::translate("CommandLine", with).arg(name));
    }
    return out;
}

namespace {

// A date as YYYY-MM-DD, the whole text.
std::optional<QDate> isodate(const QString& text) {
    // "2024-02-30" has the right length but is no day, so it is refused; the test of the length
    // keeps to the ten characters of the full form.
    const QDate d = QDate::fromString(text, "yyyy-MM-dd");
    if (text.size() != 10 || !d.isValid()) return std::nullopt;
    return d;
}

int refuse(const QString& text) {
    writestderr("zarn: " + text);
    return 2;
}

// The report's or the export's options, checked: what to report, or the
// line that says why not.
struct ReportOptions {
    // Empty means the option was not given. The default is chosen in reportoutput, because it
    // depends on the other end of the range and on today.
    std::optional<QDate> from = {}, to = {};
    // Set by reportoptions and left null for an export; reportoutput follows it only when exported
    // is empty.
    const Grouping* by = nullptr;
    QString format = {}, host = {}, project = {};
    std::optional<ExportFormat> exported = {}; // an export's format; none: a report
    // Not empty when the options were refused. Callers must test it before they use the other
    // fields, which are then not filled in.
    QString refusal = {};
};

// The range's options, as the report and the export take them.
ReportOptions rangeoptions(const QMap<QString, QString>& values) {
    // Returns at the first option it refuses, with only the refusal set. The order of from and to
    // is not checked here, since either may still get its default.
    ReportOptions o;
    for (const char* option : {"--from", "--to"}) {
        if (!values.contains(option)) continue;
        const QString v = values.value(option);
        const std::optional<QDate> d = isodate(v);
        if (!d)
            return {.refusal = QCoreApplication::translate(
                                   "CommandLine", "%1 takes a date as YYYY-MM-DD, not \"%2\"")
                                   .arg(option, v)};
        (QString(option) == "--from" ? o.from : o.to) = d;
    }
    o.host = values.value("--host");
    // The name must come through foldername unchanged, so a text that could not be a machine's
    // folder as it stands is refused before any history is read.
    if (values.contains("--host") && foldername(o.host) != o.host)
        return {.refusal = QCoreApplication::translate("CommandLine",
                                                       "--host takes a machine's name, not \"%1\"")
                               .arg(o.host)};
    // A project of blanks alone is refused; any other is kept as typed, with its blanks.
    o.project = values.value("--project");
    if (values.contains("--project") && o.project.trimmed().isEmpty())
        return {.refusal =
                    QCoreApplication::translate("CommandLine", "--project takes a project's name")};
    return o;
}

// The shared options come first, and their refusal is passed on as it is, so the user gets one
// line and not several.
ReportOptions reportoptions(const QMap<QString, QString>& values) {
    ReportOptions o = rangeoptions(values);
    if (!o.refusal.isEmpty()) return o;
    // Without --by the first grouping is taken. A name that groupingnamed does not know comes back
    // null and is refused below.
    o.by = groupingnamed(values.value("--by", groupingnames().first()));
    if (!o.by)
        return {.refusal = QCoreApplication::translate("CommandLine", "--by takes %1, not \"%2\"")
                               .arg(oneof(groupingnames()), values["--by"])};
    o.format = values.value("--format", "text");
    if (o.format != "text" && o.format != "csv" && o.format != "json")
        return {.refusal = QCoreApplication::translate(
                               "CommandLine", "--format takes text, csv or json, not \"%1\"")
                               .arg(o.format)};
    return o;
}

// Unlike a report, an export has no default format: it must be named, and "text" is not among the
// names.
ReportOptions exportoptions(const QMap<QString, QString>& values) {
    ReportOptions o = rangeoptions(values);
    if (!o.refusal.isEmpty()) return o;
    if (!values.contains("--format"))
        return {.refusal = QCoreApplication::translate("CommandLine", "--export needs --format %1")
                               .arg(oneof(exportformatnames))};
    o.format = values.value("--format");
    const qsizetype n = exportformatnames.indexOf(o.format);
    if (n < 0)
        return {.refusal = QCoreApplication::translate(
                               "CommandLine", "--format with --export takes %1, not \"%2\"")
                               .arg(oneof(exportformatnames), o.format)};
    // The index found among the names picks the format; n is in range here, as a name not found
    // was refused above.
    o.exported = exportformats[n];
    return o;
}

// A report as the command line prints it: status 0, 1 (the history folder
// is not there) or 2 (refused, with its one line); what goes to standard
// output, and the lines for standard error.
struct ReportOutput {
    int status = 0;
    QByteArray out;
    // With status 2 the line has no "zarn: " in front, since refuse adds it; with 0 or 1 the lines
    // are ready to print as they are.
    QStringList err;
};

// Shared by the command line and the bus, so it prints nothing itself: the caller decides where
// the output and the lines go.
ReportOutput reportoutput(const ReportOptions& o, const QDate& today) {
    // Without options the range is today alone. "--to 2024-03-05" alone gives that one day, and
    // "--from 2024-03-01" alone runs from then to today.
    const DateRange range{o.from.value_or(o.to.value_or(today)), o.to.value_or(today)};
    // Checked after the defaults are in, so a --from later than today without a --to is refused as
    // well.
    if (range.from > range.to)
        return {2,
                {},
                {QCoreApplication::translate("CommandLine", "--from %1 is after --to %2")
                     .arg(range.from.toString(Qt::ISODate), range.to.toString(Qt::ISODate))}};
    const bool exporting = o.exported.has_value();
    // An export has no grouping: o.by is followed only in the branch of the report.
    const FolderReport f = exporting ? folderexport(range, o.host, today, o.project)
                                     : folderreport(range, *o.by, o.host, today, o.project);
    const Report& r = f.report;
    // A folder not there holds no machine: that is what the user is told.
    const QString& missing = f.missing;
    // Judged only when the folder was there and answered; otherwise the machine may be missing
    // from the list just because the folder could not be read.
    if (missing.isEmpty() && f.hung.isEmpty() && !o.host.isEmpty() && !r.hosts.contains(o.host))
        return {2,
                {},
                {QCoreApplication::translate("CommandLine",
                                             "the history in %1 holds no machine named \"%2\"")
                     .arg(historyfolder(), o.host)}};
    ReportOutput out;
    if (o.format == "text") {
        out.out = reporttext(r);
    } else {
        // exporting is tested first because an export's format may be "csv" or "json" too, and
        // would otherwise come out as a report. An export never gets into the text branch above,
        // as exportoptions refuses "text".
        out.out = exporting           ? exportspans(f.spans, *o.exported, svc.clock->now())
                  : o.format == "csv" ? reportcsv(r)
                                      : reportjson(r);
        // Standard output stays plain CSV; JSON says it in its own field too.
        if (const QString f = footer(r); !f.isEmpty()) out.err << f;
    }
    // A folder that is missing does not stop the output: what was found is still given, with a
    // line beside it and status 1 so that a script can tell.
    if (!missing.isEmpty())
        out.err << "zarn: " + (exporting
                                   ? QCoreApplication::translate(
                                         "CommandLine",
                                         "the history folder %1 ([history] folder in zarn.ini) is "
                                         "not there; the export holds none of it")
                                   : QCoreApplication::translate(
                                         "CommandLine",
                                         "the history folder %1 ([history] folder in zarn.ini) is "
                                         "not there; the report holds none of it"))
                                  .arg(missing);
    if (!f.hung.isEmpty())
        out.err << "zarn: " + (exporting
                                   ? QCoreApplication::translate(
                                         "CommandLine",
                                         "the history folder %1 does not answer; the export holds "
                                         "only this machine's own journal")
                                   : QCoreApplication::translate(
                                         "CommandLine",
                                         "the history folder %1 does not answer; the report holds "
                                         "only this machine's own journal"))
                                  .arg(f.hung);
    // Trouble with the project rules is told but leaves the status alone.
    for (const QString& line : ruleproblemlines(r))
        out.err << "zarn: " + line;
    if (!missing.isEmpty() || !f.hung.isEmpty()) out.status = 1;
    return out;
}

// --report and --export.
int report(const CommandLine& args) {
    // An export and a report differ only in how their options are read and checked; from here on
    // the filled ReportOptions tells them apart.
    const ReportOptions o =
        args.asked == CommandLine::Export ? exportoptions(args.values) : reportoptions(args.values);
    if (!o.refusal.isEmpty()) return refuse(o.refusal);
    // Static because svc.clock keeps pointing at it after this function has returned.
    static SystemClock clock;
    svc.clock = &clock;
    // The settings as the program reads them, without making a folder.
    windir = cuttext(defaultwindir(), 4096);
    // Has to come before reportoutput: the history folder is itself a setting, [history] folder in
    // zarn.ini.
    loadsettings();
    const ReportOutput r = reportoutput(o, clock.now().date());
    // Status 2 carries its one line in err and has no output, so it goes through refuse like a
    // refused option.
    if (r.status == 2) return refuse(r.err.join(""));
    // The output alone goes to standard output and the remarks to standard error, so a report
    // piped into another program holds no remarks.
    writestdout(r.out);
    for (const QString& line : r.err)
        writestderr(line);
    return r.status;
}

// The properties' values for the status line.
struct StatusLine {
    // kind is "working", "away" or "suspended"; the waybar format hands it on as the class, which
    // a style sheet can match, so it is not translated.
    QString text, tooltip, kind;
};

// With the program /usr/bin/vim, the main title notes.txt and the project Zarn, the text begins
// "Zarn: vim — notes.txt · " and ends with today's total. A property that is not there reads as
// empty, zero or false and is simply left out of the task.
StatusLine statusline(const QVariantMap& p) {
    const QString program = p.value("Program").toString();
    QStringList task;
    if (!program.isEmpty()) task << program.section('/', -1);
    for (const char* title : {"MainTitle", "ChildTitle"})
        if (const QString t = p.value(title).toString(); !t.isEmpty()) task << t;
    const QString project = p.value("Project").toString();
    QString doing = task.join(" — ");
    // A project without a task stands alone, without the colon.
    if (!project.isEmpty()) doing = doing.isEmpty() ? project : project + ": " + doing;
    // Stays "working" also when there is no task now; only the two states below change it.
    StatusLine s{{}, {}, "working"};
    const qint64 since = p.value("AwaySince").toLongLong();
    // Suspended is tested before away, so a tracker that is both shows as suspended. Both states
    // replace the task in doing.
    if (p.value("Suspended").toBool()) {
        s.kind = "suspended";
        doing = QCoreApplication::translate("CommandLine", "Suspended");
    } else if (p.value("Away").toBool()) {
        s.kind = "away";
        doing = QCoreApplication::translate("CommandLine", "Away since %1")
                    .arg(QDateTime::fromSecsSinceEpoch(since).toString("HH:mm"));
    } else if (doing.isEmpty()) {
        doing = QCoreApplication::translate("CommandLine", "No task now");
    }
    const QString today = QCoreApplication::translate("CommandLine", "%1 today")
                              .arg(shownduration(p.value("TodaySeconds").toLongLong()));
    s.text = doing + " · " + today;
    QStringList tip{doing, today};
    // While suspended or away the text no longer names the task, so the tooltip gets it as its
    // second line, between the state and today's total.
    if (s.kind != "working" && !task.isEmpty()) tip.insert(1, task.join(" — "));
    if (!program.isEmpty()) tip << program;
    s.tooltip = tip.join('\n');
    return s;
}

// The format is checked before the running program is asked, so a wrong one gives status 2 whether
// or not Zarn runs.
int status(const CommandLine& args) {
    const QString format = args.values.value("--format", "text");
    if (format != "text" && format != "json" && format != "waybar")
        return refuse(
            QCoreApplication::translate(
                "CommandLine", "--format with --status takes text, json or waybar, not \"%1\"")
                .arg(format));
    const StatusAnswer answer = askstatus();
    if (!answer.properties) {
        writestderr("zarn: " + answer.why);
        // 3 says that no Zarn runs, 1 that one runs but gave no properties; a script can tell the
        // two apart.
        return answer.running ? 1 : 3;
    }
    const StatusLine s = statusline(*answer.properties);
    // json passes the properties on under their own names, while text and waybar show what
    // statusline made of them. Compact keeps the JSON on one line, as a reader that takes a line
    // at a time needs.
    QByteArray line;
    if (format == "text")
        line = s.text.toUtf8();
    else if (format == "json")
        line = QJsonDocument(QJsonObject::fromVariantMap(*answer.properties))
                   .toJson(QJsonDocument::Compact);
    else
        line =
            QJsonDocument(QJsonObject{{"text", s.text}, {"tooltip", s.tooltip}, {"class", s.kind}})
                .toJson(QJsonDocument::Compact);
    writestdout(line + "\n");
    return 0;
}

} // namespace

// Answers a request from the running program, with the JSON first or, in its place, the text of
// the refusal. Nothing is printed and no settings are loaded: it uses the clock and settings
// already in place.
TrackerReport busreport(const QString& options) {
    // Splits at blanks but minds double quotes, so a project's name with a blank in it can be
    // given in quotes.
    const QStringList words = QProcess::splitCommand(options);
    QMap<QString, QString> values;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& a = words[i];
        const QString name = a.section('=', 0, 0);
        // Flags are refused here too: "--report" is an unknown option, as the call itself already
        // says what is wanted.
        if (!valued.contains(name))
            return {{},
                    QCoreApplication::translate(
                        "CommandLine",
                        "unknown option %1 (Report takes --from, --to, --by, --host, --project)")
                        .arg(a)};
        if (!takevalue(words, i, values)) return {{}, needsvalue(name)};
    }
    // "--format json" is allowed and changes nothing; another format is refused.
    if (values.value("--format", "json") != "json")
        return {
            {},
            QCoreApplication::translate("CommandLine", "Report answers JSON alone, not --format %1")
                .arg(values["--format"])};
    // Set outright, because reportoptions would otherwise fall back to "text".
    values["--format"] = "json";
    const ReportOptions o = reportoptions(values);
    if (!o.refusal.isEmpty()) return {{}, o.refusal};
    const ReportOutput r = reportoutput(o, svc.clock->now().date());
    // Only status 2 counts as a refusal. With status 1, a folder missing or not answering, the
    // caller still gets the JSON.
    if (r.status == 2) return {{}, r.err.join("")};
    return {r.out, {}};
}

// Gives the status to end with, or -1 when the program should start as usual. Only the version is
// left to the caller, through the function it passes in.
int commandline(int argc, char** argv, const std::function<int()>& version) {
    QStringList args;
    // Starts at 1, past the program's own name, and decodes each argument by the locale, so names
    // with other letters than ASCII come through.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const CommandLine asked = readcommandline(args);
    switch (asked.asked) {
    case CommandLine::Start: return -1;
    case CommandLine::Refused: return refuse(asked.refusal);
    case CommandLine::Help: writestdout(helptext().toUtf8()); return 0;
    case CommandLine::Version: return version();
    case CommandLine::Report:
    case CommandLine::Export: return report(asked);
    // The bus's own thread runs with the caller's application, and ends with it.
    case CommandLine::Status: return status(asked);
    }
    return -1;
}
