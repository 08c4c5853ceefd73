// Reports of the history: where the time went in a range of days, by
// program, task, day, span or another grouping of the table, on one machine
// or all of them together; the same report as text, CSV or JSON. Every
// grouping is derived from the journal's spans with the corrections applied,
// and from the old month files' day totals. No widgets.
#pragma once

#include "exports/exports.h"
#include "journal/journalreader.h"
#include "projects/projectrules.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class NamedRange { Today, Yesterday, ThisWeek, LastWeek, ThisMonth, LastMonth };

struct DateRange {
    QDate from, to;
};
// Weeks begin on firstday (the user's locale says which).
DateRange namedrange(NamedRange range, const QDate& today, Qt::DayOfWeek firstday);

// Where and when a row by span was.
struct SpanTimes {
    QString host;
    int64_t start = 0, end = 0; // Unix seconds
    int32_t offset = 0;         // as they were written
};

struct ReportRow {
    QString program;             // one text for all the rows of a program
    QByteArrayView title, child; // by task: UTF-8, in the report's texts
    QDate day;                   // by day
    QString group;               // by project or by tag: its name
    qint64 seconds = 0;
    // As shown: rounded so that the rows add up to the total's minutes.
    qint64 minutes = 0;
    const SpanTimes* span = nullptr; // by span, in the report's texts
};

// A span (or an old day total) as a grouping keys it.
struct KeyedSpan {
    const SpanView& span;
    int program; // its program's number in the report
    int day;     // days after the range's first
    // By project: its project's number; by tag: the tag it counts under now.
    int group;
};

// What a row's key is named by.
struct RowNames {
    const std::vector<QString>& programs; // the programs' texts, by number
    QDate from;                           // the range's first day
    const std::vector<QString>& groups; // by project or by tag: their names, by number
};

// One way of grouping a report: a row of the table below.
struct Grouping {
    QString name;        // on the command line and in the report: "by task"
    QString label;       // in the Reports window's list
    QStringList columns; // the headings of its cells, before "Time"
    // The spans of one key are one row.
    void (*key)(std::string& key, const KeyedSpan& span);
    // Gives the row of a key (which the report keeps) its program, titles or day.
    void (*namerow)(ReportRow& row, std::string_view key, const RowNames& names);
    QStringList (*cells)(const ReportRow& row); // under its columns
    // The rows' order; none: the most time first.
    bool (*before)(const ReportRow& a, const ReportRow& b) = nullptr;
    // Printed: this cell in bold, the one on the line below it when it has
    // a text, and the one under them in plain type; -1: none.
    int printed = 0, printedbelow = -1, printedunder = -1;
    bool eachspan = false; // every span its own row, named by its key
    bool eachtag = false;  // a span counts under each of its tags, once a tag
    bool chartprojects = false; // the chart stacks projects rather than programs
};

extern const Grouping byprogram, bytask, byday, byspan, byproject, bytag;
// The groupings in the order the Reports window lists them and --by names
// them, the default first. One added here is in both, and in every form of
// the report.
std::vector<const Grouping*>& reportgroupings();
const Grouping* groupingnamed(const QString& name); // nullptr: none has that name

// The chart stacks this many programs (or projects), the ones with the most
// time, and the rest as one.
inline constexpr int chartprograms = 5;

struct Report {
    QDate from, to;
    const Grouping* by = &byprogram;
    QString host;                // empty: every machine together
    std::vector<ReportRow> rows; // the most time first; by day, in date order
    // What the rows' titles point into: a year holds tens of thousands of
    // tasks, kept as the files had them rather than a text each.
    std::shared_ptr<const void> texts;
    std::shared_ptr<const std::vector<SpanTimes>> spans; // what the rows by span point into
    qint64 total = 0;
    QStringList hosts; // the machines the history folder holds, by name
    // The programs of the chart (by project: the projects), then "Other
    // programs" ("Other projects") when there are more.
    QStringList chartnames;
    std::vector<std::vector<qint64>> perday; // each day of the range: seconds of each chart name
    JournalSkipped skipped; // lines and files skipped, the old month files' too
    QString project;        // only this project's time; empty: all of it
    bool overtotal = false; // by tag: the rows add up to more than the total
    std::vector<RuleProblem> ruleproblems; // the rules that could not be used
};

// What gives the report's spans their projects and tags.
struct ReportProjects {
    std::shared_ptr<const ProjectRules> rules; // null: none, every task uncategorised
    QString only; // only this project's time; empty: all of it
};

// The rules of the history folder (the state directory's copy when it is out
// of reach), read now: small, and changed by hand or by another machine.
std::shared_ptr<const ProjectRules> currentrules(const QString& historyfolder);

// Where this program's reports read: the history folder, and this machine's
// local journal in the state directory.
JournalPlaces reportplaces();
// This program's report (reportplaces()), read on a thread of its own and
// waited for a bounded time: a history folder that does not answer (a hung
// mount) gives this machine's own journal alone, hung naming the folder.
struct FolderReport {
    Report report;
    QString missing; // the folder the settings name, not there (not mounted)
    QString hung;    // the folder that did not answer
    std::vector<ExportSpan> spans; // folderexport's
};
FolderReport folderreport(const DateRange& range, const Grouping& by, const QString& host,
                          const QDate& today, const QString& project = {});
// The range's spans as makeexport gives them, at this program's pace, read
// as folderreport reads; the report holds no rows.
FolderReport folderexport(const DateRange& range, const QString& host, const QDate& today,
                          const QString& project = {});
// The spans of the days of the query alike, every machine's, corrections applied.
JournalRead folderspans(const JournalQuery& query, QString& hung);
// Reads the places' journal and old month files for the range and sums them;
// a line dated after today is skipped and counted. A span's project: its
// correction's, the one a redacted line names, or the rules' first match.
Report makereport(const JournalPlaces& places, const DateRange& range, const Grouping& by,
                  const QString& host, const QDate& today, const ReportProjects& projects = {});

// The spans of the range's days as exported (merged at pace), their projects
// and tags as makereport gives them, none for Uncategorised or "(no tag)"; a
// task a rule redacts has its project's name for its titles, as the tick
// writes it. The old month files' day totals have no times: they are in
// none. The report: what was read (machines, skipped lines, rule problems), no rows.
Report makeexport(const JournalPlaces& places, const DateRange& range, const QString& host,
                  const QDate& today, const ReportProjects& projects, const Pace& pace,
                  std::vector<ExportSpan>& spans);

// Minutes as "3 hrs 5 mins", "1 hr", "0 min".
QString minutestext(qint64 minutes);
// Seconds to the nearest minute, half a minute up, as minutestext.
QString durationtext(qint64 seconds);
// The same as the windows show them, in the user's language; the files and
// the command line's report keep the texts above.
QString shownminutes(qint64 minutes);
QString shownduration(qint64 seconds);
// n in the text for one, or in that for more (or none): "%1 line", "%1 lines".
QString plural(qint64 n, const QString& one, const QString& many);
// Gives each row its minutes: its whole minutes, and one more for as many
// rows as the total's rounding needs, the largest remainders first (ties in
// the rows' order), so that they add up to the total shown.
void shareminutes(std::vector<ReportRow>& rows);
QString rangetext(const Report& r); // "2026-12-01 to 2026-12-22, all machines, by program"
QString footer(const Report& r);    // what was skipped, a line each; empty when nothing
QStringList ruleproblemlines(const Report& r); // "projects.ini line 4: ...", a line each
// The columns of a report table: their headings and a row's cells.
QStringList reportheadings(const Grouping& by);
QStringList reportcells(const ReportRow& row, const Grouping& by);

QByteArray reporttext(const Report& r); // aligned columns, a total and the footer
QByteArray reportcsv(const Report& r);  // a heading line, then a line a row
QByteArray reportjson(const Report& r);
