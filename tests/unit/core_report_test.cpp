// Reports of the history folder: the ranges, the sums of several machines,
// lines that cannot be trusted, and the three forms a report takes.
#include "core/report.h"
#include "journal/journalformat.h"
#include "persistence/history.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Handed to makereport as the current day, so results do not depend on the clock. Lines dated
// after it count as future, and the week ranges below are worked out from its being a Wednesday.
const QDate today(2026, 12, 23); // a Wednesday

// Builds one line of seven fields: day, program, title, child title, seconds, and two times of
// day. The times are the same whatever the seconds, so the sums the tests expect come from the
// seconds field alone.
QByteArray line(const QString& day, const QString& exe, const QString& title, int seconds,
                const QString& child = {}) {
    QByteArray out;
    out += day.toUtf8() + ",";
    // The texts go through appendcsvfield because a title may hold quotes or commas; the day and
    // the numbers cannot, and are added as they are.
    for (const QString& t : {exe, title, child}) {
        appendcsvfield(out, t.toUtf8());
        out += ',';
    }
    return out + QByteArray::number(seconds) + ",09:00:00,17:00:00\r\n";
}

} // namespace

class Reports : public ZarnTest {
  protected:
    // Ends in a slash, so a machine's name can be appended directly.
    QString folder() const { return dir.path() + "/history/"; }
    // Writes one month file of one machine, as in history/alpha/2026-12.csv. Opening with
    // WriteOnly empties the file first, so a second call for the same machine and month replaces
    // the lines. The loops below rely on that to start each case afresh.
    void put(const QString& host, const QString& month, const QByteArray& lines) const {
        QDir().mkpath(folder() + host);
        QFile f(folder() + host + "/" + month + ".csv");
        // In a helper this ends the helper, not the test that called it; the test goes on with the
        // failure recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(historyheading + lines);
    }
    // An empty host means all machines. No project rules are passed, so tests that need rules call
    // makereport themselves.
    Report make(const QDate& from, const QDate& to, const Grouping& by = byprogram,
                const QString& host = {}) const {
        return makereport({folder(), {}, {}}, {from, to}, by, host, today);
    }
    // Two machines' December, and alpha's November.
    void twomachines() const {
        // From 21 to 23 December the editor has 3600 + 1800 + 900 here and 1200 on beta, 7500 in
        // all. With 600 for mail and 300 for the browser the total is 8400, a figure several tests
        // use.
        put("alpha", "2026-12",
            line("2026-12-21", "/usr/bin/editor", "Notes", 3600) +
                line("2026-12-22", "/usr/bin/editor", "Notes", 1800) +
                line("2026-12-22", "/usr/bin/mail", "Inbox", 600) +
                line("2026-12-23", "/usr/bin/editor", "Plan", 900, "Save As"));
        put("beta", "2026-12",
            line("2026-12-22", "/usr/bin/editor", "Notes", 1200) +
                line("2026-12-23", "/usr/bin/browser", "News", 300));
        put("alpha", "2026-11", line("2026-11-30", "/usr/bin/editor", "Notes", 7200));
    }
    // Keeps the report's row order, so comparing the list checks the sorting as well as the sums.
    static QStringList programs(const Report& r) {
        QStringList out;
        for (const ReportRow& row : r.rows)
            out << row.program + " " + QString::number(row.seconds);
        return out;
    }
};

TEST_F(Reports, NamedRangesFollowTheWeeksFirstDay) {
    // The first weekday matters to the week ranges alone. With today a Wednesday, a week from
    // Monday is 21 to 27 December, one from Sunday 20 to 26, and one from Wednesday starts today.
    // Both ends belong to the range, and an end may lie after today.
    const struct {
        NamedRange range;
        Qt::DayOfWeek first;
        QDate from, to;
    } cases[] = {
        {NamedRange::Today, Qt::Monday, today, today},
        {NamedRange::Yesterday, Qt::Monday, QDate(2026, 12, 22), QDate(2026, 12, 22)},
        {NamedRange::ThisWeek, Qt::Monday, QDate(2026, 12, 21), QDate(2026, 12, 27)},
        {NamedRange::ThisWeek, Qt::Sunday, QDate(2026, 12, 20), QDate(2026, 12, 26)},
        {NamedRange::ThisWeek, Qt::Wednesday, today, QDate(2026, 12, 29)},
        {NamedRange::LastWeek, Qt::Monday, QDate(2026, 12, 14), QDate(2026, 12, 20)},
        {NamedRange::ThisMonth, Qt::Monday, QDate(2026, 12, 1), QDate(2026, 12, 31)},
        {NamedRange::LastMonth, Qt::Monday, QDate(2026, 11, 1), QDate(2026, 11, 30)},
    };
    for (const auto& c : cases) {
        const DateRange r = namedrange(c.range, today, c.first);
        EXPECT_EQ(r.from, c.from) << int(c.range) << " " << int(c.first);
        EXPECT_EQ(r.to, c.to) << int(c.range) << " " << int(c.first);
    }
    // The month before January is in the year before, so the year has to step back too.
    const DateRange january = namedrange(NamedRange::LastMonth, QDate(2027, 1, 15), Qt::Monday);
    EXPECT_EQ(january.from, QDate(2026, 12, 1));
    EXPECT_EQ(january.to, QDate(2026, 12, 31));
}

TEST_F(Reports, MachinesAreSummedAndOneCanBePicked) {
    twomachines();
    QDir().mkpath(folder() + ".stversions/alpha"); // a sync tool's own folder
    const Report all = make(QDate(2026, 12, 21), today);
    // The dot folder holds an "alpha" of its own, but neither it nor that copy may show up as a
    // machine.
    EXPECT_EQ(all.hosts, (QStringList{"alpha", "beta"}));
    // Largest sum first: the editor's 7500 joins both machines' time in one row.
    EXPECT_EQ(programs(all), (QStringList{"/usr/bin/editor 7500", "/usr/bin/mail 600",
                                          "/usr/bin/browser 300"}));
    EXPECT_EQ(all.total, 8400);
    const Report beta = make(QDate(2026, 12, 21), today, byprogram, "beta");
    EXPECT_EQ(programs(beta), (QStringList{"/usr/bin/editor 1200", "/usr/bin/browser 300"}));
    // Across the month's end, from two files.
    EXPECT_EQ(make(QDate(2026, 11, 30), QDate(2026, 12, 21)).total, 10800);
    // With nothing skipped and nothing unreadable the footer is empty, not a line of zeros.
    EXPECT_EQ(footer(all), "");
}

TEST_F(Reports, ByTaskAndByDay) {
    twomachines();
    // Four tasks remain from the 22nd on. "Notes" is 1800 from alpha and 1200 from beta, one row
    // of 3000, because program and titles agree across machines.
    const Report tasks = make(QDate(2026, 12, 22), today, bytask);
    ASSERT_EQ(tasks.rows.size(), 4u);
    EXPECT_EQ(tasks.rows[0].title, "Notes");
    EXPECT_EQ(tasks.rows[0].seconds, 3000);
    EXPECT_EQ(tasks.rows[1].title, "Plan");
    EXPECT_EQ(tasks.rows[1].child, "Save As");
    // Starts a day before the first line, so that one day of the range has no time. The rows are
    // 3600, then 1800 + 600 + 1200 = 3600, then 900 + 300 = 1200.
    const Report days = make(QDate(2026, 12, 20), today, byday);
    ASSERT_EQ(days.rows.size(), 3u) << "days without time have no row";
    EXPECT_EQ(days.rows[0].day, QDate(2026, 12, 21));
    EXPECT_EQ(days.rows[0].seconds, 3600);
    EXPECT_EQ(days.rows[1].seconds, 3600);
    EXPECT_EQ(days.rows[2].seconds, 1200);
    ASSERT_EQ(days.perday.size(), 4u) << "the chart has every day of the range";
    // The names rank programs by their time over the whole range, and each day's numbers follow
    // this order. Even in a report by day the chart is split by program.
    EXPECT_EQ(days.chartnames,
              (QStringList{"/usr/bin/editor", "/usr/bin/mail", "/usr/bin/browser"}));
    EXPECT_EQ(days.perday[0], (std::vector<qint64>{0, 0, 0}));
    // Index 2 is 22 December, counted from the range's first day, not from the first row: editor
    // 1800 + 1200, mail 600, and 0 for the browser, which keeps its place.
    EXPECT_EQ(days.perday[2], (std::vector<qint64>{3000, 600, 0}));
}

TEST_F(Reports, TheChartStacksTheTopProgramsAndTheRestTogether) {
    QByteArray lines;
    // Program p gets p minutes, so the ranking is the reverse of the order in the file.
    for (int p = 1; p <= 8; ++p)
        lines += line("2026-12-22", "/usr/bin/p" + QString::number(p), "T", p * 60);
    put("alpha", "2026-12", lines);
    const Report r = make(QDate(2026, 12, 22), QDate(2026, 12, 22));
    EXPECT_EQ(r.chartnames, (QStringList{"/usr/bin/p8", "/usr/bin/p7", "/usr/bin/p6",
                                         "/usr/bin/p5", "/usr/bin/p4", "Other programs"}));
    // The five largest stand alone, and p3, p2 and p1 make 180 + 120 + 60 = 360. The rest stays
    // last although it is more than p5's 300.
    EXPECT_EQ(r.perday[0], (std::vector<qint64>{480, 420, 360, 300, 240, 360}));
}

// No line the program cannot trust is summed; each is counted, none is fatal.
TEST_F(Reports, BadLinesAreSkippedAndCounted) {
    const struct {
        QByteArray text;
        // The upper limit is 90000 seconds, the 25 hours of a day on which clocks go back; 90001
        // is damaged.
        qint64 seconds; // summed, 0 when skipped
        const char* kind; // "", "damaged" or "future"
    } cases[] = {
        {"2026-12-22,\"/usr/bin/a\",\"Quoted \"\"word\"\", and, commas\",\"\",60,09:00:00,09:01:00",
         60, ""},
        {"2026-12-22,/usr/bin/a,Unquoted,,90,09:00:00,09:01:30", 90, ""},
        {"2026-12-22,\"/usr/bin/a\",\"Torn by a cr", 0, "damaged"},
        {"2026-12-22,\"/usr/bin/a\",\"Six fields\",\"\",60,09:00:00", 0, "damaged"},
        {"2026-12-22,\"/usr/bin/a\",\"Eight\",\"\",60,09:00:00,09:01:00,x", 0, "damaged"},
        {"2026-12-22,\"/usr/bin/a\",\"Quote\"after\",\"\",60,09:00:00,09:01:00", 0, "damaged"},
        {"2026-12-32,\"/usr/bin/a\",\"No such day\",\"\",60,09:00:00,09:01:00", 0, "damaged"},
        {"2026-11-22,\"/usr/bin/a\",\"Another month\",\"\",60,09:00:00,09:01:00", 0, "damaged"},
        {"22/12/2026,\"/usr/bin/a\",\"Other format\",\"\",60,09:00:00,09:01:00", 0, "damaged"},
        {"2026-12-22,\"/usr/bin/a\",\"Minus\",\"\",-60,09:00:00,09:01:00", 0, "damaged"},
        {"2026-12-22,\"/usr/bin/a\",\"Clocks back\",\"\",90000,00:00:00,23:59:59", 90000, ""},
        {"2026-12-22,\"/usr/bin/a\",\"Too long\",\"\",90001,00:00:00,23:59:59", 0, "damaged"},
        {"2026-12-22,\"/usr/bin/a\",\"Backwards\",\"\",60,10:00:00,09:00:00", 0, "damaged"},
        {"2026-12-22,\"/usr/bin/a\",\"No time\",\"\",60,9:00,09:01:00", 0, "damaged"},
        {"2026-12-24,\"/usr/bin/a\",\"Tomorrow\",\"\",60,09:00:00,09:01:00", 0, "future"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Each case is the file's one line after the heading, so the counts below are 0 or 1. The
        // empty text leaves a blank line, which is neither summed nor counted.
        put("alpha", "2026-12", c.text + "\r\n");
        // Runs to the month's end, past today, so the line of 24 December lies within the range
        // and is still refused as future.
        const Report r = make(QDate(2026, 12, 1), QDate(2026, 12, 31), bytask);
        EXPECT_EQ(r.total, c.seconds);
        EXPECT_EQ(r.skipped.damaged, QByteArray(c.kind) == "damaged" ? 1 : 0);
        EXPECT_EQ(r.skipped.future, QByteArray(c.kind) == "future" ? 1 : 0);
    }
    // The same good line again, now without a line end.
    put("alpha", "2026-12", cases[0].text);
    // The line is of the 22nd, so a report of the 23rd alone has no row for it.
    EXPECT_EQ(make(today, today, bytask).rows.size(), 0u);
    const Report quoted = make(QDate(2026, 12, 22), QDate(2026, 12, 22), bytask);
    ASSERT_EQ(quoted.rows.size(), 1u) << "the last line needs no line end";
    // Doubled quotes are read back as single ones, and commas inside the quotes do not split the
    // field.
    EXPECT_EQ(quoted.rows[0].title, "Quoted \"word\", and, commas");
}

TEST_F(Reports, TheFooterSaysWhatWasSkippedAndWhatCouldNotBeRead) {
    twomachines();
    // Another machine whose clock runs ahead, and a torn line of its own.
    put("gamma", "2026-12",
        line("2026-12-23", "/usr/bin/editor", "Now", 60) +
            line("2026-12-25", "/usr/bin/editor", "Ahead", 60) +
            line("2026-12-26", "/usr/bin/editor", "Ahead", 60) + "2026-12-23,\"torn");
    // A month file that lies wholly after today: its line is counted as future like those in the
    // current month.
    put("gamma", "2027-01", line("2027-01-02", "/usr/bin/editor", "Far ahead", 60));
    // A folder with a month file's name cannot be read as one. It must be named in the footer
    // while the other machines are still summed.
    QDir().mkpath(folder() + "delta/2026-12.csv");
    // The range reaches into January so that gamma's second file is looked at too.
    const Report r = make(QDate(2026, 12, 1), QDate(2027, 1, 31));
    // The 8400 of the two machines' December and gamma's one good line of 60. The lines around it
    // in the same file do not spoil it.
    EXPECT_EQ(r.total, 8400 + 60);
    // 25 and 26 December and 2 January, added up over two files.
    EXPECT_EQ(r.skipped.future, 3);
    EXPECT_EQ(r.skipped.damaged, 1);
    // One count takes "line", the other "lines", and the unread path follows on a line of its own
    // with the reason.
    EXPECT_EQ(footer(r), "Skipped: 1 damaged line, 3 lines dated after today.\nNot read: " +
                             folder() + "delta/2026-12.csv: a folder.");
    EXPECT_TRUE(reporttext(r).endsWith(footer(r).toUtf8() + "\n"));
}

// Hours and minutes, the nearest minute, half a minute up: no minute is
// added to a whole hour, and a half minute carries into the hour.
TEST(DurationText, HoursAndMinutesToTheNearestMinute) {
    // 3570 seconds are 59.5 minutes and so become "1 hr", not "60 mins"; 5790 are 96.5, so 97, "1
    // hr 37 mins". The pair 557969 and 557970 sits on either side of a half minute that carries
    // into the hour.
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {
        {0, "0 min"},         {29, "0 min"},
        {30, "1 min"},        {89, "1 min"},
        {90, "2 mins"},       {3570, "1 hr"},
        {3600, "1 hr"},       {3629, "1 hr"},
        {3630, "1 hr 1 min"}, {7199, "2 hrs"},
        {28800, "8 hrs"},     {5790, "1 hr 37 mins"},
        {557970, "155 hrs"},  {557969, "154 hrs 59 mins"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(durationtext(c.seconds), c.text) << c.seconds;
}

// The rows' minutes add up to the total shown: each row its whole minutes,
// the rows with the largest remainders one more, ties in the report's order
// (by day, the days' order).
TEST_F(Reports, TheRowsAddUpToTheTotal) {
    // For 10, 59 and 100 seconds the total of 169 rounds to 3 minutes. The whole minutes are 0, 0
    // and 1, so two are left to hand out; they go to the remainders 59 and 40, giving 0, 1 and 2.
    const struct {
        std::vector<int> seconds; // a day each, from 1 December
        std::vector<qint64> minutes;
        const char* total;
    } cases[] = {
        {{4890, 900}, {82, 15}, "1 hr 37 mins"},
        {{30, 30, 30}, {1, 1, 0}, "2 mins"},
        {{20, 20, 20}, {1, 0, 0}, "1 min"},
        {{30, 50, 40}, {0, 1, 1}, "2 mins"},
        {{10, 59, 100}, {0, 1, 2}, "3 mins"},
        {{29, 29}, {1, 0}, "1 min"},
        {{3600, 7200, 1800}, {60, 120, 30}, "3 hrs 30 mins"},
        {{}, {}, "0 min"},
    };
    for (const auto& c : cases) {
        QByteArray lines;
        // Each number gets a day of its own, so a report by day has one row for each, in the order
        // of the table.
        for (size_t d = 0; d < c.seconds.size(); ++d)
            lines += line(QDate(2026, 12, 1).addDays(qint64(d)).toString(Qt::ISODate),
                          "/usr/bin/editor", "Notes", c.seconds[d]);
        put("alpha", "2026-12", lines);
        const Report r = make(QDate(2026, 12, 1), QDate(2026, 12, 31), byday);
        // Shows the whole report text when any check below fails.
        SCOPED_TRACE(QString::fromUtf8(reporttext(r)).toStdString());
        std::vector<qint64> minutes;
        for (const ReportRow& row : r.rows) {
            minutes.push_back(row.minutes);
            // The cell shown must come from the row's share of minutes, not from rounding its
            // seconds again: the third of three 30 second rows shows 0 minutes, where 30 seconds
            // alone would round to 1.
            EXPECT_EQ(reportcells(row, *r.by).last(), minutestext(row.minutes));
        }
        EXPECT_EQ(minutes, c.minutes);
        // The total is rounded once from its seconds; the shares above are what make the rows
        // agree with it.
        EXPECT_EQ(durationtext(r.total), c.total);
    }
}

// Columns of every width line up, the times at their right edge; a title
// too long for a line is cut.
TEST_F(Reports, TheTextFormHasAlignedColumns) {
    const QString wide = QString::fromUtf8("会議の記録"); // ten columns in a terminal
    // The times are picked to need a handed-out minute as well: 36150 seconds round to 603
    // minutes, the whole minutes come to 602, and the row of 90 seconds gets the spare one and
    // shows "2 mins".
    put("alpha", "2026-12",
        line("2026-12-22", "/usr/bin/editor", "Notes", 36000) +
            line("2026-12-22", "/usr/bin/editor", wide, 90) +
            line("2026-12-22", "/opt/x", QString(80, 'x'), 60, "Dialog"));
    const Report r = make(QDate(2026, 12, 22), QDate(2026, 12, 22), bytask);
    const QStringList lines = QString::fromUtf8(reporttext(r)).split('\n');
    // Heading, blank line, column names, three rows, total, and the empty piece that split leaves
    // after the last line end.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "Zarn report: 2026-12-22, all machines, by task");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[7], "");
    QStringList table = lines.mid(2, 5);
    // Five wide characters fill ten columns but count as five in a QString. With ten narrow
    // letters in their place, positions in the string equal columns on the screen.
    for (QString& l : table)
        l.replace(wide, QString(10, 'c'));
    const qsizetype main = table[0].indexOf("Main title"), child = table[0].indexOf("Child title");
    EXPECT_TRUE(table[0].startsWith("Program  "));
    EXPECT_EQ(table[1].indexOf("Notes"), main);
    EXPECT_EQ(table[2].indexOf("cccccccccc"), main);
    EXPECT_EQ(table[3].indexOf("Dialog"), child);
    // A title gets 50 columns at most: of the 80 letters 49 stay, and an ellipsis takes the last
    // place.
    EXPECT_EQ(table[3].mid(main, 50), QString(49, 'x') + QChar(0x2026));
    EXPECT_TRUE(table[4].startsWith("Total  "));
    const QStringList times = {"Time", "10 hrs", "2 mins", "1 min", "10 hrs 3 mins"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(table[i].size(), table[0].size()) << table[i].toStdString();
        // 13 is the length of "10 hrs 3 mins", the widest time, which sets the column's width; two
        // spaces part it from the column before.
        EXPECT_TRUE(table[i].endsWith("  " + QString(times[i]).rightJustified(13)))
            << table[i].toStdString();
    }
    // A report without rows has no table and no total, just the heading and one sentence.
    EXPECT_EQ(QString::fromUtf8(reporttext(make(today, today))),
              "Zarn report: 2026-12-23, all machines, by program\n\nNo time recorded.\n");
}

TEST_F(Reports, CsvAndJsonReadBackAsTheReport) {
    twomachines();
    // Replaces alpha's November with a title holding both quotes and commas, so the CSV and JSON
    // of the report by task must escape it properly.
    put("alpha", "2026-11", line("2026-11-30", "/usr/bin/editor", "Say \"hi\", then, go", 7200));
    // Pointers, so that the checks below can tell the groupings apart by address.
    for (const Grouping* by : {&byprogram, &bytask, &byday}) {
        SCOPED_TRACE(by->name.toStdString());
        const Report r = make(QDate(2026, 11, 1), today, *by);
        // CSV: a heading, then the rows in order, their seconds and times.
        const QByteArray csv = reportcsv(r);
        const QList<QByteArray> csvlines = csv.split('\n');
        EXPECT_EQ(csvlines.first(), by == &bytask  ? "program,main title,child title,seconds,time\r"
                                    : by == &byday ? "day,seconds,time\r"
                                                   : "program,seconds,time\r");
        // Two more pieces than rows: the heading, and the empty one after the last line end.
        ASSERT_EQ(qsizetype(r.rows.size()) + 2, csvlines.size()) << csv.toStdString();
        for (size_t i = 0; i < r.rows.size(); ++i) {
            QByteArray l = csvlines[qsizetype(i) + 1];
            // Drops the carriage return that splitting at the line feed left behind.
            l.chop(1);
            QStringList fields;
            // Quoted fields with doubled quotes, as any spreadsheet reads them.
            for (qsizetype p = 0; p < l.size();) {
                QString f;
                if (l[p] == '"') {
                    for (++p; p < l.size(); ++p) {
                        // Must come before the test for a closing quote, as a doubled quote starts
                        // with the same character. It stands for one quote, so both are passed
                        // over.
                        if (l[p] == '"' && p + 1 < l.size() && l[p + 1] == '"') {
                            f += '"';
                            ++p;
                        } else if (l[p] == '"') {
                            // Steps past the closing quote so that p stands on the comma, as it
                            // does after an unquoted field.
                            ++p;
                            break;
                        } else {
                            f += QChar(l[p]);
                        }
                    }
                } else {
                    while (p < l.size() && l[p] != ',')
                        f += QChar(l[p++]);
                }
                fields << f;
                ++p; // the comma
            }
            // The CSV has the cells of the text form with the seconds put in before the last one.
            // By task there are 4 cells and 5 fields: fields 0 to 2 match the cells, 3 is the
            // seconds and 4 the time.
            const QStringList cells = reportcells(r.rows[i], *by);
            EXPECT_EQ(fields.mid(0, cells.size() - 1), cells.mid(0, cells.size() - 1));
            EXPECT_EQ(fields.value(cells.size() - 1).toLongLong(), r.rows[i].seconds);
            EXPECT_EQ(fields.value(cells.size()), cells.last());
        }
        // JSON: the same rows, the total and what was skipped.
        QJsonParseError error;
        const QJsonObject doc = QJsonDocument::fromJson(reportjson(r), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        EXPECT_EQ(doc["from"].toString(), "2026-11-01");
        EXPECT_EQ(doc["to"].toString(), "2026-12-23");
        EXPECT_EQ(doc["by"].toString(), by->name);
        // Null stands for all machines.
        EXPECT_TRUE(doc["host"].isNull());
        EXPECT_EQ(doc["total"]["seconds"].toInteger(), r.total);
        EXPECT_EQ(doc["skipped"]["damaged"].toInt(), 0);
        const QJsonArray rows = doc["rows"].toArray();
        ASSERT_EQ(rows.size(), qsizetype(r.rows.size()));
        for (size_t i = 0; i < r.rows.size(); ++i) {
            const QJsonObject o = rows[qsizetype(i)].toObject();
            EXPECT_EQ(o["seconds"].toInteger(), r.rows[i].seconds);
            // A row by day is known by its date, the other two groupings by their program.
            if (by == &byday) {
                EXPECT_EQ(o["day"].toString(), r.rows[i].day.toString(Qt::ISODate));
            } else {
                EXPECT_EQ(o["program"].toString(), r.rows[i].program);
            }
            if (by == &bytask) {
                EXPECT_EQ(o["main_title"].toString(), QString::fromUtf8(r.rows[i].title));
                EXPECT_EQ(o["child_title"].toString(), QString::fromUtf8(r.rows[i].child));
            }
        }
    }
}

namespace {

// Rules in file order; the last one cannot be used.
const QByteArray rules = "[Mail]\n"
                         "program = */mail\n"
                         "[Docs]\n"
                         "title = re:^(draft|plan)\\b\n"
                         "tags = billable, writing\n"
                         "[Alpha notes]\n"
                         "program = *editor\n"
                         "title = Notes*\n"
                         "host = alpha\n"
                         "tags = billable\n"
                         "[Notes]\n"
                         "title = notes*\n"
                         "[Broken]\n"
                         "title = re:(\n";

} // namespace

// Each task of the table in a report of its project alone (--project), and
// the report by project adding up to the total; a correction's project wins
// over the rules, a redacted line keeps the project its title names.
TEST_F(Reports, RulesGiveEachTaskItsProject) {
    // The project column is what the rules, or a redacted line's title, should yield. Rules are
    // tried in file order, so mail on beta titled "Notes" is Mail and not Notes.
    const struct {
        const char *host, *exe, *title, *child, *project;
        int seconds;
    } cases[] = {
        {"alpha", "/usr/bin/mail", "Inbox", "", "Mail", 60},                 // a wildcard
        {"alpha", "/usr/bin/editor", "PLAN for Q1", "", "Docs", 120},         // an expression, any case
        {"alpha", "/usr/bin/editor", "Plans", "", "Uncategorised", 180},      // \b: no word "plan"
        {"alpha", "/usr/bin/editor", "Notes today", "", "Alpha notes", 240},  // all conditions
        {"beta", "/usr/bin/editor", "Notes today", "", "Notes", 300},         // another machine
        {"beta", "/usr/bin/mail", "Notes", "", "Mail", 360},                  // the first match
        {"beta", "/usr/bin/browser", "News", "", "Uncategorised", 420},       // none
        {"beta", "/usr/bin/browser", "Clientwork", "[redacted]", "Clientwork", 480},
        {"beta", "/usr/bin/browser", "Mail", "[redacted]", "Mail", 540},
    };
    // Lines are gathered by machine first, because put replaces a month file instead of adding to
    // it.
    QMap<QString, QByteArray> months;
    QMap<QString, qint64> perproject;
    for (const auto& c : cases)
        months[c.host] += line("2026-12-21", c.exe, c.title, c.seconds, c.child);
    for (auto m = months.begin(); m != months.end(); ++m)
        put(m.key(), "2026-12", m.value());
    // Alpha's journal: a tick the rules give Alpha notes, corrected to Clientwork.
    const QDateTime nine(QDate(2026, 12, 22), QTime(9, 0));
    // A day file beside the month files. The month lines are all of the 21st, so the 22nd has its
    // time from this journal alone.
    QFile day(folder() + "alpha/2026-12-22.csv");
    ASSERT_TRUE(day.open(QIODevice::WriteOnly));
    day.write(journalheading + journalline({nine, 600, "/usr/bin/editor", "Notes today", {}, TickKind::Tick, 1}));
    // Closed before the report is made, so that the buffered line is on disk when it is read.
    day.close();
    QFile corrections(folder() + "alpha/corrections.csv");
    ASSERT_TRUE(corrections.open(QIODevice::WriteOnly));
    Correction c;
    // The correction runs from nine for 600 seconds, as long as the tick, and names the same host,
    // program and title.
    c.made = c.from = nine;
    c.to = nine.addSecs(600);
    c.host = "alpha";
    c.program = "/usr/bin/editor";
    c.title = "Notes today";
    c.project = "Clientwork";
    c.id = 1;
    corrections.write(correctionsheading + correctionline(c));
    corrections.close();

    // An empty project name takes in everything; otherwise the report holds that project's time
    // alone.
    const auto report = [&](const Grouping& by, const QString& only = {}) {
        return makereport({folder(), {}, {}}, {QDate(2026, 12, 21), QDate(2026, 12, 22)}, by, {}, today,
                          {std::make_shared<ProjectRules>(ProjectRules::parse(rules)), only});
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const Report r = report(bytask, c.project);
        // Looks for the task among the rows instead of expecting just one, since a project may
        // hold several: Mail has three of the cases.
        EXPECT_TRUE(std::any_of(r.rows.begin(), r.rows.end(), [&](const ReportRow& row) {
            return row.title == QByteArray(c.title) && row.program == c.exe;
        }));
        perproject[c.project] += c.seconds;
    }
    // The corrected tick, which is not in the table. Clientwork comes to 480 + 600 = 1080; under
    // the rules alone the 600 would have gone to Alpha notes.
    perproject["Clientwork"] += 600;
    const Report r = report(byproject);
    QMap<QString, qint64> rows;
    qint64 sum = 0;
    for (const ReportRow& row : r.rows) {
        rows[row.group] = row.seconds;
        sum += row.seconds;
    }
    // Compares whole maps, so a missing project or an extra one fails as well as a wrong sum.
    EXPECT_EQ(rows, perproject);
    EXPECT_EQ(sum, r.total);
    // Ordered by time: 1080, 960, 600, 300 and 240. Docs with 120 is sixth and falls into the
    // rest, which is named after projects here, not programs.
    EXPECT_EQ(r.chartnames, (QStringList{"Clientwork", "Mail", "Uncategorised", "Notes", "Alpha notes",
                                         "Other projects"}));
    ASSERT_EQ(r.ruleproblems.size(), 1u);
    // The line number counts from the top of the rules text, and the message names the section
    // too. The rules before the broken one have worked in the checks above.
    EXPECT_EQ(ruleproblemlines(r),
              QStringList{"projects.ini line 14 ([Broken]): the expression ( cannot be used: missing "
                          "closing parenthesis at character 2; the rule is passed over"});
    // An unknown project gives an empty report, not an error.
    EXPECT_EQ(report(byprogram, "Nothing of that name").total, 0);
}

// A span counts under each of its tags, untagged time under "(no tag)"; the
// footer says the rows add up to more than the total.
TEST_F(Reports, ByTagCountsASpanUnderEachOfItsTags) {
    // "Draft one" falls under Docs with two tags, "Notes" by the editor on alpha under Alpha notes
    // with one, and "News" under no rule.
    put("alpha", "2026-12",
        line("2026-12-21", "/usr/bin/editor", "Draft one", 600) +
            line("2026-12-21", "/usr/bin/editor", "Notes", 300) +
            line("2026-12-21", "/usr/bin/browser", "News", 60));
    const Report r = makereport({folder(), {}, {}}, {QDate(2026, 12, 21), QDate(2026, 12, 21)}, bytag, {},
                                today, {std::make_shared<ProjectRules>(ProjectRules::parse(rules)), {}});
    QStringList rows;
    for (const ReportRow& row : r.rows)
        rows << row.group + " " + QString::number(row.seconds);
    // Billable has 600 + 300 and writing the same 600 again, so the rows come to 1560 against a
    // total of 960.
    EXPECT_EQ(rows, (QStringList{"billable 900", "writing 600", "(no tag) 60"}));
    EXPECT_EQ(r.total, 960);
    EXPECT_TRUE(footer(r).contains("add up to more than the total")) << footer(r).toStdString();
    // Without rules there are no tags, so no span is counted twice and the remark must stay away.
    EXPECT_FALSE(footer(make(QDate(2026, 12, 21), QDate(2026, 12, 21), bytag)).contains("more than"));
}
