// The history as the user meets it: zarn --report and its options without a
// display, and two runs of the real program that each begin a new log.
#include "program.h"

#include "core/report.h"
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

namespace {

struct Outcome {
    int status = -1;
    QString out, err;
};

// The program on the command line, with no display to be had.
Outcome zarn(const ProgramHome& home, const QStringList& args) {
    QProcessEnvironment env =
        homeenvironment(QProcessEnvironment::systemEnvironment(), home.dir.path());
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(ZARN_BINARY, args);
    Outcome r;
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit) return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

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
        appendcsvtext(out, text);
        out += ',';
    }
    return out + QByteArray::number(seconds) + ",09:00:00,17:00:00\r\n";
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
         {"--report", "--from", "--to", "--by", "--host", "--format", "-h, --help", "--version"})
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
                                  "[--by program|task|day]\n"))
        << help.out.toStdString();
    EXPECT_TRUE(
        help.out.contains("\n  --by KIND         group by program (default), task or day\n"));
    EXPECT_EQ(zarn(home, {"--report", "--by", "week"}).err,
              "zarn: --by takes program, task or day, not \"week\"\n");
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
        const Outcome during =
            zarn(home, {"--report", "--from", "2000-01-01", "--by", "task", "--format", "csv"});
        EXPECT_EQ(during.status, 0) << during.err.toStdString();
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
}
