// Timesheets out as the user meets them: zarn --export of a known history
// and of a run with a short tick, each form read back by a reader of its own
// (python3-icalendar, Timewarrior's own database, Python's csv and json),
// the same time as --report.
#include "program.h"

#include "journal/journalformat.h"
#include "support/journalfiles.h"
#include "support/readers.h"
#include "support/xserver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Each form's seconds, summed by its reader: the events' and intervals'
// lengths, the CSV's and JSON's seconds (each span's end its start and
// seconds on); then the iCalendar UIDs.
const char* const readers = R"(
import sys, csv, json, icalendar
from datetime import datetime, timedelta
ics, tw, spanscsv, spansjson = sys.argv[1:5]
cal = icalendar.Calendar.from_ical(open(ics, 'rb').read())
events = cal.walk('VEVENT')
ical = sum(int((e.decoded('DTEND') - e.decoded('DTSTART')).total_seconds()) for e in events)
def utc(t): return datetime.strptime(t, '%Y%m%dT%H%M%SZ')
timew = sum(int((utc(i['end']) - utc(i['start'])).total_seconds()) for i in json.load(open(tw)))
def seconds(spans):
    for s in spans:
        start, end = datetime.fromisoformat(s['start']), datetime.fromisoformat(s['end'])
        assert start.utcoffset() is not None and end - start == timedelta(seconds=int(s['seconds'])), s
    return sum(int(s['seconds']) for s in spans)
rows = seconds(list(csv.DictReader(open(spanscsv, newline=''))))
spans = seconds(json.load(open(spansjson)))
print(ical, timew, rows, spans, ' '.join(sorted(str(e['UID']) for e in events)))
)";

class Export : public ::testing::Test {
  protected:
    // The export of each form into a file; status 0 and nothing on standard error.
    void exportall(const QStringList& range, int tickms) {
        for (const char* format : {"ical", "timewarrior", "csv", "json"}) {
            const Outcome o = zarn(home, QStringList{"--export", "--format", format} + range, tickms);
            ASSERT_EQ(o.status, 0) << format << ": " << o.err.toStdString();
            EXPECT_EQ(o.err, "") << format;
            QFile f(out.filePath(format));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(o.out.toUtf8());
        }
    }
    // What the readers make of the files; the report's total first.
    QString readback(const QStringList& range, int tickms) {
        const Outcome report = zarn(home, QStringList{"--report", "--format", "json"} + range, tickms);
        EXPECT_EQ(report.status, 0) << report.err.toStdString();
        const qint64 total = QJsonDocument::fromJson(report.out.toUtf8())["total"]["seconds"].toInteger();
        QStringList files;
        for (const char* format : {"ical", "timewarrior", "csv", "json"}) files << out.filePath(format);
        return QString::number(total) + " " +
               QString::fromUtf8(outputof("/usr/bin/python3", QStringList{"-c", readers} + files)).trimmed();
    }
    QByteArray exported(const char* format) const {
        QFile f(out.filePath(format));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    ProgramHome home;
    QTemporaryDir out;
};

QByteArray tick(const char* time, const char* program, const char* title, int64_t id) {
    return journalline({QDateTime::fromString(QString("2020-03-04T") + time + "+01:00", Qt::ISODate), 30,
                        program, title, {}, TickKind::Tick, id});
}

void write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

// Two machines' history with the projects' rules, a task a rule redacts
// since (a span of it given a project by hand too), and a span added by a
// correction.
TEST_F(Export, AKnownHistoryReadsBackInEveryFormAsTheReportSumsIt) {
    const QString shared = home.dir.path() + "/Sync/zarn";
    home.ini("[history]\nfolder=" + shared.toUtf8() + "\n");
    write(shared + "/projects.ini",
          "[Writing]\nprogram = */editor\ntags = billable, draft\n\n[Private]\nprogram = */vault\naction = redact\n");
    write(shared + "/desk/2020-03-04.csv",
          journalheading + tick("09:00:00", "/usr/bin/editor", "Plan", 1) +
              tick("09:00:30", "/usr/bin/editor", "Outline", 2) + tick("09:01:00", "/usr/bin/mail", "Inbox", 3) +
              tick("09:01:30", "/usr/bin/editor", "Plan", 4) + tick("09:02:00", "/usr/bin/vault", "Bank statement", 5) +
              tick("09:02:30", "/usr/bin/vault", "Bank statement", 6));
    write(shared + "/laptop/2020-03-04.csv", journalheading + tick("11:00:00", "/usr/bin/editor", "Draft", 1));
    Correction added;
    added.made = QDateTime::fromString("2020-03-04T12:00:00+01:00", Qt::ISODate);
    added.host = "desk";
    added.from = QDateTime::fromString("2020-03-04T10:00:00+01:00", Qt::ISODate);
    added.to = added.from.addSecs(600);
    added.action = CorrectionAction::Add;
    added.title = "Standup";
    added.project = "Meetings";
    added.id = 1;
    // The first of the vault's ticks given a project by hand: still redacted.
    Correction audit = added;
    audit.from = QDateTime::fromString("2020-03-04T09:02:00+01:00", Qt::ISODate);
    audit.to = audit.from.addSecs(30);
    audit.action = CorrectionAction::Task;
    audit.program = "/usr/bin/vault";
    audit.title = "Bank statement";
    audit.project = "Audit";
    audit.id = 2;
    write(shared + "/desk/corrections.csv",
          correctionsheading + correctionline(added) + correctionline(audit));

    const QStringList range = {"--from", "2020-03-04", "--to", "2020-03-04"};
    exportall(range, 30000);
    const QString read = readback(range, 30000);
    EXPECT_TRUE(read.startsWith("810 810 810 810 810 ")) << read.toStdString();
    // The editor's ticks around the mail are one project's, apart.
    EXPECT_EQ(read.count('@'), 7) << read.toStdString();
    for (const char* format : {"ical", "timewarrior", "csv", "json"}) {
        const QByteArray text = exported(format);
        EXPECT_FALSE(text.contains("Bank statement")) << format;
        EXPECT_TRUE(text.contains("Private")) << format;
        EXPECT_TRUE(text.contains("Audit")) << format;
        EXPECT_TRUE(text.contains("Meetings")) << format;
    }
    EXPECT_TRUE(exported("csv").contains(",\"Writing\",\"billable,draft\"\r\n")) << exported("csv").toStdString();
    // Exported again later, the events are the same for a calendar.
    exportall(range, 30000);
    EXPECT_EQ(readback(range, 30000), read);
    const QByteArray intervals = exported("timewarrior");
    EXPECT_EQ(QJsonDocument::fromJson(timewreplay(intervals)), QJsonDocument::fromJson(intervals))
        << intervals.toStdString();
    // One project: its time alone.
    exportall(range + QStringList{"--project", "Writing"}, 30000);
    EXPECT_TRUE(readback(range + QStringList{"--project", "Writing"}, 30000).startsWith("120 120 120 120 120 "));
}

// A run of the real program whose tick comes every 200 ms, each still
// crediting 30 s: the events run for their credited time and add up alike.
TEST_F(Export, AShortTickRunAddsUpAsItsReport) {
    XServer x;
    ASSERT_TRUE(x.ok());
    home.ini("[database]\nmintime=0\n[autosave]\nautosavetime=0\n[history]\nhost=desk\n");
    {
        Program run(x, home.dir.path());
        ASSERT_TRUE(run.waitwindow());
        for (const QString title : {"Plan", "Mail", "Plan"}) {
            QProcess* xterm = x.spawn("xterm", {"-T", title, "-e", "sleep", "300"});
            x.activate(x.waitwindow(title));
            const int64_t before = journalseconds(journaldays(home.state() + "/journal"), title);
            ASSERT_TRUE(waitfor([&] {
                return journalseconds(journaldays(home.state() + "/journal"), title) >= before + 150;
            }));
            x.stop(xterm);
        }
        run.signal(SIGTERM);
        ASSERT_EQ(run.waitexit(), 0);
    }
    exportall({}, 200);
    const QString read = readback({}, 200);
    const QString total = read.section(' ', 0, 0);
    EXPECT_GE(total.toLongLong(), 450);
    EXPECT_EQ(read.section(' ', 1, 4), QStringList(4, total).join(' ')) << read.toStdString();
}
