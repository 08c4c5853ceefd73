// The history as the user meets it: zarn --report and its options without a
// display, and two runs of the real program that each begin a new log.
#include "program.h"

#include "core/report.h"
#include "journal/journalformat.h"
#include "persistence/history.h"
#include "support/fixture.h"
#include "support/journalfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

namespace {

// Every file below a folder with its size, so a test sees that nothing was written.
QStringList everything(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << it.filePath() + " " + QString::number(it.fileInfo().size());
    }
    out.sort();
    return out;
}

QByteArray line(const char* day, const char* exe, const char* title, int seconds) {
    QByteArray out = QByteArray(day) + ",";
    for (const char* text : {exe, title, ""}) {
        appendcsvfield(out, text);
        out += ',';
    }
    return out + QByteArray::number(seconds) + ",09:00:00,17:00:00\r\n";
}

QByteArray tick(const QDate& day, const char* time, qint64 seconds, const char* title, int64_t id) {
    return journalline({QDateTime(day, QTime::fromString(time, "HH:mm"), Qt::OffsetFromUTC, 3600),
                        seconds, "/usr/bin/editor", title, {}, TickKind::Tick, id});
}

class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        // A history folder that the setting names, shared by two machines.
        shared = home.dir.path() + "/Sync/zarn";
        home.ini("[history]\nfolder=" + shared.toUtf8() + "\n");
        put("desk", line("2020-03-02", "/usr/bin/editor", "Notes, \"final\"", 3600) +
                        line("2020-03-03", "/usr/bin/mail", "Inbox", 600));
        put("laptop", line("2020-03-03", "/usr/bin/editor", "Notes, \"final\"", 1200) +
                          "2020-03-03,\"torn\r\n");
    }
    void put(const QString& host, const QByteArray& lines) const {
        QDir().mkpath(shared + "/" + host);
        QFile f(shared + "/" + host + "/2020-03.csv");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(historyheading + lines);
    }
    // A day file of a machine's journal in the shared folder.
    QString journal(const QString& host, const QString& day, const QByteArray& lines,
                    bool heading = true) const {
        const QString path = shared + "/" + host + "/" + day + ".csv";
        QDir().mkpath(shared + "/" + host);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((heading ? journalheading : QByteArray()) + lines);
        return path;
    }
    Outcome report(QStringList more) const {
        return zarn(home,
                    QStringList{"--report", "--from", "2020-03-01", "--to", "2020-03-31"} + more);
    }
    ProgramHome home;
    QString shared;
};

} // namespace

TEST_F(CommandLine, HelpAndVersionNeedNoDisplay) {
    const QStringList before = everything(home.dir.path());
    const Outcome help = zarn(home, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--report", "--export", "--from", "--to", "--by", "--host", "--project", "--format", "-h, --help",
          "--version"})
        EXPECT_TRUE(help.out.contains(QString("  ") + option)) << option;
    const Outcome version = zarn(home, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("Zarn 1.2\nwindow source: ")) << version.out.toStdString();
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(everything(home.dir.path()), before);
}

// --by takes every grouping of the table and names them in its help and
// its refusal; the report says which one it is by, under its columns.
TEST_F(CommandLine, ByTakesTheGroupingsOfTheTable) {
    for (const Grouping* g : reportgroupings()) {
        SCOPED_TRACE(g->name.toStdString());
        const Outcome r = report({"--by", g->name});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        const QStringList lines = r.out.split('\n');
        EXPECT_EQ(lines.value(0),
                  "Zarn report: 2020-03-01 to 2020-03-31, all machines, by " + g->name);
        EXPECT_TRUE(lines.value(2).startsWith(g->columns.first() + "  ")) << r.out.toStdString();
    }
    const Outcome help = zarn(home, {"--help"});
    EXPECT_TRUE(help.out.contains("\n       zarn --report [--from YYYY-MM-DD] [--to YYYY-MM-DD] "
                                  "[--by program|task|day|span|project|tag]\n"))
        << help.out.toStdString();
    EXPECT_TRUE(
        help.out.contains("\n  --by KIND         group by program (default), task, day, span, project or tag\n"));
    EXPECT_EQ(zarn(home, {"--report", "--by", "week"}).err,
              "zarn: --by takes program, task, day, span, project or tag, not \"week\"\n");
}

TEST_F(CommandLine, ABadOptionOrDateIsOneLineThatNamesItAndStatusTwo) {
    const struct {
        QStringList args;
        QString named;
    } cases[] = {
        {{"--report", "--bogus"}, "--bogus"},
        {{"--report", "--from", "2026-02-30"}, "--from"},
        {{"--report", "--from", "2026-1-5"}, "--from"},
        {{"--report", "--to=yesterday"}, "--to"},
        {{"--report", "--to"}, "--to"},
        {{"--report", "--by", "week"}, "--by"},
        {{"--report", "--format", "xml"}, "--format"},
        {{"--report", "--host", "../etc"}, "--host"},
        {{"--report", "--host", "nosuch"}, "nosuch"},
        {{"--report", "--from", "2026-12-22", "--to", "2026-12-01"}, "--from"},
        {{"--export"}, "--format"},
        {{"--export", "--format", "text"}, "text"},
        {{"--export", "--format", "ical", "--host", "nosuch"}, "nosuch"},
        {{"--export", "--format", "csv", "--by", "task"}, "--by"},
        {{"--from", "2026-01-01"}, "--from"},
        {{"--help=yes"}, "--help"},
        // Neither the program's nor Qt's, where no start could follow anyway.
        {{"--reprot"}, "--reprot"},
        {{"-x"}, "-x"},
        {{"notes.txt"}, "notes.txt"},
        {{"-session"}, "-session"},
    };
    const QStringList before = everything(home.dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome r = zarn(home, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(
            QRegularExpression("^zarn: [^\n]*" + QRegularExpression::escape(c.named) + "[^\n]*\n$")
                .match(r.err)
                .hasMatch())
            << r.err.toStdString();
    }
    EXPECT_EQ(everything(home.dir.path()), before);
}

TEST_F(CommandLine, TheReportReadsBackInEachFormatAndWritesNothing) {
    const QStringList before = everything(home.dir.path());
    const Outcome csv = report({"--by", "task", "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    EXPECT_EQ(csv.out, "program,main title,child title,seconds,time\r\n"
                       "\"/usr/bin/editor\",\"Notes, \"\"final\"\"\",\"\",4800,\"1 hr 20 mins\"\r\n"
                       "\"/usr/bin/mail\",\"Inbox\",\"\",600,\"10 mins\"\r\n");
    EXPECT_EQ(csv.err, "Skipped: 1 damaged line.\n");

    const Outcome json = report({"--by", "day", "--format", "json", "--host", "desk"});
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(json.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    EXPECT_EQ(doc["host"].toString(), "desk");
    EXPECT_EQ(doc["hosts"].toArray(), QJsonArray({"desk", "laptop"}));
    const QJsonArray rows = doc["rows"].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["day"].toString(), "2020-03-02");
    EXPECT_EQ(rows[0]["seconds"].toInt(), 3600);
    EXPECT_EQ(rows[1]["day"].toString(), "2020-03-03");
    EXPECT_EQ(rows[1]["seconds"].toInt(), 600);
    EXPECT_EQ(doc["total"]["seconds"].toInt(), 4200);

    const Outcome text = report({});
    ASSERT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "Zarn report: 2020-03-01 to 2020-03-31, all machines, by program\n"
                        "\n"
                        "Program                  Time\n"
                        "/usr/bin/editor  1 hr 20 mins\n"
                        "/usr/bin/mail         10 mins\n"
                        "Total            1 hr 30 mins\n"
                        "\n"
                        "Skipped: 1 damaged line.\n");
    EXPECT_EQ(everything(home.dir.path()), before);
}

// projects.ini in the shared folder gives the report its projects, read at
// each report: a broken rule named on standard error, the others applied;
// the rows by project add up to the total; a change by hand in the next.
TEST_F(CommandLine, ProjectsComeFromTheRulesOfTheFolderAtEachReport) {
    const auto rules = [&](const QByteArray& text) {
        QFile f(shared + "/projects.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    const auto rows = [](const Outcome& r) {
        QStringList out;
        qint64 sum = 0;
        const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
        for (const QJsonValue row : doc["rows"].toArray()) {
            out << row["project"].toString() + row["tag"].toString() + row["main_title"].toString() +
                       " " + QString::number(row["seconds"].toInteger());
            sum += row["seconds"].toInteger();
        }
        if (sum != doc["total"]["seconds"].toInteger()) out << "total " + QString::number(sum);
        return out;
    };
    rules("[Writing]\nprogram = *editor\ntags = billable\n\n[Broken]\ntitle = re:(\n");
    const Outcome byproject = report({"--by", "project", "--format", "json"});
    ASSERT_EQ(byproject.status, 0) << byproject.err.toStdString();
    EXPECT_EQ(rows(byproject), (QStringList{"Writing 4800", "Uncategorised 600"}));
    EXPECT_TRUE(byproject.err.contains("\nzarn: projects.ini line 6 ([Broken]): the expression ( cannot "
                                       "be used"))
        << byproject.err.toStdString();
    EXPECT_EQ(rows(report({"--by", "tag", "--format", "json"})), (QStringList{"billable 4800", "(no tag) 600"}));

    const Outcome one = report({"--by", "task", "--project", "Uncategorised"});
    ASSERT_EQ(one.status, 0);
    EXPECT_TRUE(one.out.startsWith("Zarn report: 2020-03-01 to 2020-03-31, all machines, project "
                                   "Uncategorised, by task\n"));
    EXPECT_TRUE(one.out.contains("\nTotal                                   10 mins\n")) << one.out.toStdString();
    EXPECT_FALSE(one.out.contains("editor"));

    rules("[Mail]\nprogram = */mail\n");
    const Outcome edited = report({"--by", "project", "--format", "json"});
    EXPECT_EQ(rows(edited), (QStringList{"Uncategorised 4800", "Mail 600"}));
    EXPECT_EQ(edited.err, "Skipped: 1 damaged line.\n");
}

// The shared folder not mounted: the report says so beside what it could
// read (nothing of that folder), with status 1, in each format.
TEST_F(CommandLine, AHistoryFolderThatIsNotThereIsSaidWithStatusOne) {
    ASSERT_TRUE(QDir(shared).removeRecursively());
    const QStringList before = everything(home.dir.path());
    const QString said = "zarn: the history folder " + shared +
                         "/ ([history] folder in zarn.ini) is not there; the report holds none "
                         "of it\n";
    const Outcome text = report({});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, "Zarn report: 2020-03-01 to 2020-03-31, all machines, by program\n"
                        "\n"
                        "No time recorded.\n");
    EXPECT_EQ(text.err, said);
    const Outcome json = report({"--format", "json", "--host", "desk"});
    EXPECT_EQ(json.status, 1) << "not a machine unknown: the folder is not there";
    EXPECT_TRUE(QJsonDocument::fromJson(json.out.toUtf8())["rows"].toArray().isEmpty())
        << json.out.toStdString();
    EXPECT_EQ(json.err, said);
    EXPECT_EQ(everything(home.dir.path()), before);
    EXPECT_FALSE(QFileInfo::exists(shared));
}

// Each start begins a new log: the first run's log goes into the archive,
// and its time stays in the journal beside the second run's, its ids going
// on; a report while the program runs takes no lock and writes nothing.
TEST(TwoStarts, WithANewLogAtEveryStartNothingOfTheFirstRunIsLost) {
    XServer x;
    ASSERT_TRUE(x.ok());
    ProgramHome home;
    home.ini("[database]\nmintime=0\ndaystokeep=0\n[autosave]\nautosavetime=0\n"
             "[history]\nhost=desk\n");
    const QString local = home.state() + "/journal";
    const auto report = [&home] {
        return zarn(home, {"--report", "--from", "2000-01-01", "--by", "task", "--format", "csv"});
    };
    const auto work = [&x](const QString& title) {
        QProcess* xterm = x.spawn("xterm", {"-T", title, "-e", "sleep", "300"});
        x.activate(x.waitwindow(title));
        return xterm;
    };
    for (const QString title : {"First run", "Second run"}) {
        Program run(x, home.dir.path());
        ASSERT_TRUE(run.waitwindow());
        QProcess* xterm = work(title);
        // A minute of it in the journal, at once.
        ASSERT_TRUE(waitfor([&] { return journalseconds(journaldays(local), title) >= 60; }));
        const QStringList before = everything(home.dir.path());
        const Outcome during = report();
        EXPECT_EQ(during.status, 0) << during.err.toStdString();
        EXPECT_TRUE(during.out.contains("\"" + title + "\"")) << during.out.toStdString();
        EXPECT_EQ(everything(home.dir.path()).filter("/history/"), before.filter("/history/"));
        run.signal(SIGTERM);
        ASSERT_EQ(run.waitexit(), 0);
        x.stop(xterm); // so the next run cannot see it
    }
    const QStringList archived = QDir(home.windir() + "/archive").entryList(QDir::Files);
    ASSERT_EQ(archived.size(), 1) << archived.join(' ').toStdString();
    EXPECT_TRUE(QRegularExpression("^zarn-\\d{8}-\\d{4}\\.log$").match(archived[0]).hasMatch());
    EXPECT_TRUE(home.read(home.windir() + "/archive/" + archived[0]).contains("\"First run\""));
    const QByteArray log = home.read(home.file("zarn.log"));
    EXPECT_TRUE(log.contains("\"Second run\""));
    EXPECT_FALSE(log.contains("\"First run\""));
    // Both runs delivered, their ids one after the other.
    const QByteArray delivered = journaldays(home.windir() + "/history/desk");
    EXPECT_EQ(delivered, journaldays(local));
    EXPECT_GE(journalseconds(delivered, "First run"), 60);
    EXPECT_GE(journalseconds(delivered, "Second run"), 60);
    const QStringList lines = journalticks(delivered);
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith(" #" + QString::number(i + 1))) << lines[i].toStdString();
    const Outcome after = report();
    EXPECT_TRUE(after.out.contains("\"First run\"")) << after.out.toStdString();
    EXPECT_TRUE(after.out.contains("\"Second run\""));
    // Today's report, the default, has the run that just ended.
    const Outcome today = zarn(home, {"--report", "--by", "task"});
    EXPECT_EQ(today.status, 0);
    EXPECT_TRUE(today.out.contains("Second run")) << today.out.toStdString();
}

// Spans as the journal has them, in each form: consecutive ticks of a task
// one span, the month files' day totals beside them.
TEST_F(CommandLine, BySpanListsTheSpansInEveryForm) {
    const QDate d(2020, 3, 4);
    journal("laptop", "2020-03-04",
            tick(d, "09:00", 600, "Plan", 1) + tick(d, "09:10", 600, "Plan", 2) +
                tick(d, "09:20", 300, "Mail", 3));
    const Outcome text = report({"--from", "2020-03-04", "--to", "2020-03-04", "--by", "span"});
    EXPECT_EQ(text.status, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains(QRegularExpression(
        "\n2020-03-04T09:00:00\\+01:00  2020-03-04T09:20:00\\+01:00  laptop   /usr/bin/editor  Plan +20 mins\n")))
        << text.out.toStdString();
    const Outcome csv =
        report({"--from", "2020-03-04", "--to", "2020-03-04", "--by", "span", "--format", "csv"});
    EXPECT_EQ(csv.out, "start,end,machine,program,main title,child title,seconds,time\r\n"
                       "\"2020-03-04T09:00:00+01:00\",\"2020-03-04T09:20:00+01:00\",\"laptop\","
                       "\"/usr/bin/editor\",\"Plan\",\"\",1200,\"20 mins\"\r\n"
                       "\"2020-03-04T09:20:00+01:00\",\"2020-03-04T09:25:00+01:00\",\"laptop\","
                       "\"/usr/bin/editor\",\"Mail\",\"\",300,\"5 mins\"\r\n");
    const Outcome json =
        report({"--from", "2020-03-04", "--to", "2020-03-04", "--by", "span", "--format", "json"});
    const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8())["rows"].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1]["start"].toString(), "2020-03-04T09:20:00+01:00");
    EXPECT_EQ(rows[1]["machine"].toString(), "laptop");
    EXPECT_EQ(rows[1]["seconds"].toDouble(), 300);
    // The old month files are day totals, each still a row.
    const Outcome all = report({"--by", "span", "--format", "csv"});
    EXPECT_EQ(all.out.count("\r\n"), 1 + 2 + 3) << all.out.toStdString();
}

// A total past 32 bits is exact: 70 machines' 366 days of 25 hours each,
// every day with a line past its 25 hours as well.
TEST_F(CommandLine, TotalsPastThirtyTwoBitsAreExact) {
    for (int m = 0; m < 70; ++m)
        for (QDate d(2020, 1, 1); d.year() == 2020; d = d.addDays(1))
            journal("m" + QString::number(m), d.toString(Qt::ISODate),
                    tick(d, "00:00", 90000, "Long", 2 * d.dayOfYear()) +
                        tick(d, "01:00", 60, "Past", 2 * d.dayOfYear() + 1));
    const Outcome r = zarn(home, {"--report", "--from", "2020-01-01", "--to", "2020-12-31",
                                  "--format", "json"});
    const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
    // And the month files' 5400 s.
    EXPECT_EQ(qint64(doc["total"]["seconds"].toDouble()), 2305805400);
    EXPECT_EQ(doc["total"]["time"].toString(), "640501 hrs 30 mins");
    EXPECT_EQ(doc["skipped"]["overday"].toInt(), 70 * 366);
}

// Files another machine or a sync tool may leave: read within bounds, what
// passes them skipped and counted, what is no journal named and not read.
TEST_F(CommandLine, HostileFilesAreBoundedSkippedAndNamed) {
    const QDate d(2020, 3, 4);
    // A giant line between two good ones.
    journal("laptop", "2020-03-04",
            tick(d, "09:00", 60, "Good", 1) + "\"" + QByteArray(1 << 20, 'x') + "\"\r\n" +
                tick(d, "09:01", 60, "Good", 2) +
                // Doubled lines, delivered twice.
                tick(d, "09:01", 60, "Good", 2) + tick(d, "09:02", 60, "Good", 3) +
                tick(d, "09:02", 60, "Good", 3));
    // A giant file: 70 MiB of ticks of no time, then one that the limit leaves unread.
    QByteArray giant = journalheading;
    for (int64_t id = 1; giant.size() < (qint64(70) << 20); ++id)
        giant += tick(d, "10:00", 0, "Nothing", id);
    giant += tick(d, "11:00", 3600, "Past the limit", 9000000);
    const QString big = journal("desk", "2020-03-05", giant);
    // A sparse file of 20 GB.
    const QString sparse = journal("laptop", "2020-03-06", {}, false);
    ASSERT_EQ(truncate(qPrintable(sparse), qint64(20) << 30), 0);
    // Conflict copies of sync tools.
    const QString copy = journal("laptop", "2020-03-04 (conflict 2020-03-05)", tick(d, "12:00", 60, "Copy", 9));
    const QString syncthing = journal("laptop", "2020-03-04.sync-conflict-20200305-101010-ABCDEFG", tick(d, "12:00", 60, "Copy", 9));
    // Links planted at a file and at a machine's folder, to a file of lines.
    const QString secret = home.dir.path() + "/secret.csv";
    QFile(journal("elsewhere", "2020-03-04", tick(d, "13:00", 3600, "Secret", 1))).rename(secret);
    ASSERT_EQ(symlink(qPrintable(secret), qPrintable(shared + "/laptop/2020-03-07.csv")), 0);
    QDir(shared + "/elsewhere").removeRecursively();
    ASSERT_EQ(symlink(qPrintable(shared + "/laptop"), qPrintable(shared + "/mallory")), 0);
    // A day after today.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    journal("laptop", tomorrow.toString(Qt::ISODate), tick(tomorrow, "09:00", 60, "Ahead", 100));

    const Outcome r = zarn(home, {"--report", "--from", "2020-03-01", "--to",
                                  tomorrow.toString(Qt::ISODate), "--by", "task"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QString footer = r.out.section("\n\n", 2);
    // Damaged: the giant line, the sparse file's one of zeros, the giant
    // file's line cut at the limit, and the month file's torn one.
    EXPECT_EQ(footer,
              "Skipped: 4 damaged lines, 2 repeated lines, 1 line dated after today.\n"
              "Read only the first 64 MiB of " + big + ".\n"
              "Read only the first 64 MiB of " + sparse + ".\n"
              "Not read: " + copy + ": not a journal file.\n"
              "Not read: " + syncthing + ": not a journal file.\n"
              "Not read: " + shared + "/laptop/2020-03-07.csv: a link, not followed.\n"
              "Not read: " + shared + "/mallory: a link, not followed.\n")
        << r.out.toStdString();
    // The month files' 5400 s, and the three good ticks.
    EXPECT_TRUE(r.out.contains(QRegularExpression("\nTotal +1 hr 33 mins\n"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("Secret"));
    EXPECT_FALSE(r.out.contains("Copy"));
}
