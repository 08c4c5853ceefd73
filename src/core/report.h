// Reports of the history: where the time went in a range of days, by
// program, task or day, on one machine or all of them together; the same
// report as text, CSV or JSON. No widgets.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

enum class Grouping { Program, Task, Day };
enum class NamedRange { Today, Yesterday, ThisWeek, LastWeek, ThisMonth, LastMonth };

struct DateRange {
    QDate from, to;
};
// Weeks begin on firstday (the user's locale says which).
DateRange namedrange(NamedRange range, const QDate& today, Qt::DayOfWeek firstday);

QString groupingname(Grouping by); // "program", "task", "day"
std::optional<Grouping> groupingnamed(const QString& name);

struct ReportRow {
    QString program;             // one text for all the rows of a program
    QByteArrayView title, child; // by task: UTF-8, in the report's texts
    QDate day;                   // by day
    qint64 seconds = 0;
    // As shown: rounded so that the rows add up to the total's minutes.
    qint64 minutes = 0;
};

// The chart stacks this many programs, the ones with the most time, and the
// rest as one.
inline constexpr int chartprograms = 5;

struct Report {
    QDate from, to;
    Grouping by = Grouping::Program;
    QString host;                // empty: every machine together
    std::vector<ReportRow> rows; // the most time first; by day, in date order
    // What the rows' titles point into: a year holds tens of thousands of
    // tasks, kept as the files had them rather than a text each.
    std::shared_ptr<const void> texts;
    qint64 total = 0;
    QStringList hosts; // the machines the history folder holds, by name
    QStringList chartnames; // the programs of the chart, then "Other programs" when there are more
    std::vector<std::vector<qint64>> perday; // each day of the range: seconds of each chart name
    int damaged = 0, future = 0;             // lines skipped
    QStringList unreadable;                  // files that could not be read: "path: reason"
};

// Reads the history folder's files for the range and sums them; a line
// dated after today is skipped and counted. The months in overlay (by
// "YYYY-MM") are read in place of ownhost's files.
Report makereport(const QString& folder, const DateRange& range, Grouping by,
                  const QString& host, const QDate& today, const QString& ownhost = {},
                  const QMap<QString, QByteArray>& overlay = {});

// Minutes as "3 hrs 5 mins", "1 hr", "0 min".
QString minutestext(qint64 minutes);
// Seconds to the nearest minute, half a minute up, as minutestext.
QString durationtext(qint64 seconds);
// Gives each row its minutes: its whole minutes, and one more for as many
// rows as the total's rounding needs, the largest remainders first (ties in
// the rows' order), so that they add up to the total shown.
void shareminutes(std::vector<ReportRow>& rows);
QString rangetext(const Report& r); // "2026-12-01 to 2026-12-22, all machines, by program"
QString footer(const Report& r);    // what was skipped, a line each; empty when nothing
// The columns of a report table: their headings and a row's cells.
QStringList reportheadings(Grouping by);
QStringList reportcells(const ReportRow& row, Grouping by);

QByteArray reporttext(const Report& r); // aligned columns, a total and the footer
QByteArray reportcsv(const Report& r);  // a heading line, then a line a row
QByteArray reportjson(const Report& r);
