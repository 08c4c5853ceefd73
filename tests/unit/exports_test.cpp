/*
 * Feeds hand-made spans to mergespans and exportspans and judges the exported text by parsing it
 * again. Merging is checked at a tick of 30 s and at a shortened one. The export tests share the
 * list known, whose 1800 s and 600 s give the sums they expect. Python's icalendar, csv and json
 * modules and timewreplay take the output, so a mistake in writing is not hidden by the same
 * mistake in reading.
 */
#include "exports/exports.h"
#include "support/readers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QDateTime at(const char* iso) {
    return QDateTime::fromString(iso, Qt::ISODate);
}

// The inner braces fill the span by position and the outer ones add project and tags, so a field
// moved in either type shifts the values here.
ExportSpan span(const char* host, const char* start, qint64 seconds, const char* title,
                const char* project = "", QStringList tags = {}) {
    return {{host, at(start), seconds, "/usr/bin/xterm", title, "", "", false}, project, tags};
}

TEST(Exports, SpansOfOneProjectOrTaskRunOnAcrossShortPauses) {
    const Pace pace; // 30 s a tick
    const std::vector<ExportSpan> spans = {
        span("desk", "2027-01-04T09:00:00+01:00", 300, "a.c", "Acme"),
        span("desk", "2027-01-04T09:06:00+01:00", 60, "b.c", "Acme"),   // a minute later: runs on
        span("desk", "2027-01-04T09:08:30+01:00", 30, "mail"),          // no project: its task
        span("desk", "2027-01-04T09:09:00+01:00", 30, "mail"),          // the same task: runs on
        span("desk", "2027-01-04T09:11:00+01:00", 30, "c.c", "Acme"),   // after another: apart
        span("desk", "2027-01-04T09:12:31+01:00", 30, "c.c", "Acme"),   // 61 s pause: apart
        span("laptop", "2027-01-04T09:11:30+01:00", 30, "c.c", "Acme"), // another machine
    };
    const std::vector<ExportSpan> merged = mergespans(spans, pace);
    ASSERT_EQ(merged.size(), 5u);
    // 300 + 60 s: the pause from 09:05:00 to 09:06:00 is bridged but not counted.
    EXPECT_EQ(merged[0].span.seconds, 360);
    EXPECT_EQ(merged[1].span.title, "mail");
    EXPECT_EQ(merged[1].span.seconds, 60);
    EXPECT_EQ(merged[2].span.seconds, 30);
    EXPECT_EQ(merged[3].span.seconds, 30);
    EXPECT_EQ(merged[4].span.host, "laptop");

    // A shortened tick: ticks 100 ms apart, each still crediting 30 s.
    const std::vector<ExportSpan> quick = {span("d", "2027-01-04T09:00:00Z", 300, "x", "P"),
                                           span("d", "2027-01-04T09:00:01Z", 30, "y", "P"),
                                           span("d", "2027-01-04T09:00:03Z", 30, "z", "P")};
    // At 100 ms a tick the first 300 s are ten ticks, one second of clock, so y follows without a
    // pause and makes 330. It lasts 0.1 s, and z, 1.9 s after it, stands apart.
    const std::vector<ExportSpan> q = mergespans(quick, {30, 100});
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].span.seconds, 330);
}


// The first title holds a comma, a semicolon and quotes, which the formats must escape; the second
// has no project and characters of several bytes where a line may be folded.
const std::vector<ExportSpan> known = {
    span("desk", "2027-01-04T09:00:00+01:00", 1800, "report, \"draft\"; v2", "Acme", {"billable"}),
    span("desk", "2027-01-04T10:00:00+01:00", 600,
         "a title long enough to be folded: ÄÖÜ äöü ß — ✓ and more words past seventy-five octets"),
};

TEST(Exports, ICalendarIsReadByAnIndependentReaderAndKeepsItsUids) {
    const QByteArray ics = exportspans(known, ExportFormat::ICal, at("2027-01-05T12:00:00Z"));
    // iCalendar allows 75 octets before the CR LF; splitting at the LF leaves the CR on the line,
    // hence 76.
    for (const QByteArray& line : ics.split('\n')) EXPECT_LE(line.size(), 76) << line.toStdString();
    const char* script = R"(
import sys, icalendar
cal = icalendar.Calendar.from_ical(sys.stdin.buffer.read())
for e in cal.walk('VEVENT'):
    s, t = e.decoded('DTSTART'), e.decoded('DTEND')
    print(e['UID'], s.isoformat(), int((t - s).total_seconds()), e['SUMMARY'], sep='|')
)";
    const QStringList events = QString::fromUtf8(outputof("/usr/bin/python3", {"-c", script}, ics)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(events.size(), 2);
    // 09:00 at +01:00 is 08:00 in UTC, and the project is the summary; without one, as in the next
    // event, the title is.
    EXPECT_TRUE(events[0].contains("|2027-01-04T08:00:00+00:00|1800|Acme")) << events[0].toStdString();
    EXPECT_TRUE(events[1].endsWith("|600|" + known[1].span.title)) << events[1].toStdString();
    // Made again later, the same events have the same UIDs.
    const QByteArray again = exportspans(known, ExportFormat::ICal, at("2027-02-01T00:00:00Z"));
    const auto uids = [](const QByteArray& text) {
        QByteArrayList out;
        for (const QByteArray& l : text.split('\n'))
            if (l.startsWith("UID:")) out << l;
        return out;
    };
    // The texts must differ by their time of making, or equal UIDs would prove nothing.
    EXPECT_NE(again, ics);
    EXPECT_EQ(uids(again), uids(ics));
    EXPECT_EQ(uids(ics).size(), 2);
}

TEST(Exports, TimewarriorReplayedIntoItsOwnDatabaseExportsTheSame) {
    const QByteArray ours = exportspans(known, ExportFormat::Timewarrior, {});
    // Parsed documents are compared, so spacing and the order of keys do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(timewreplay(ours)), QJsonDocument::fromJson(ours)) << ours.toStdString();
}

TEST(Exports, CsvAndJsonSpansParseToTheSameSums) {
    const char* script = R"(
import sys, csv, json, io
rows = list(csv.DictReader(io.StringIO(open(sys.argv[1], newline='').read())))
spans = json.load(open(sys.argv[2]))
print(sum(int(r['seconds']) for r in rows), sum(s['seconds'] for s in spans),
      rows[0]['main title'] == spans[0]['main title'], rows[0]['start'], spans[1]['end'], rows[0]['tags'])
)";
    QTemporaryDir dir;
    QFile c(dir.filePath("s.csv")), j(dir.filePath("s.json"));
    ASSERT_TRUE(c.open(QIODevice::WriteOnly) && j.open(QIODevice::WriteOnly));
    c.write(exportspans(known, ExportFormat::Csv, {}));
    j.write(exportspans(known, ExportFormat::Json, {}));
    // Closing writes out what is buffered before python opens the files by name.
    c.close();
    j.close();
    // 1800 + 600 = 2400, and the second span ends 600 s after 10:00.
    EXPECT_EQ(outputof("/usr/bin/python3", {"-c", script, c.fileName(), j.fileName()}),
              "2400 2400 True 2027-01-04T09:00:00+01:00 2027-01-04T10:10:00+01:00 billable\n");
    // UTC as the journal writes it, never as "Z".
    const std::vector<ExportSpan> utc = {span("d", "2027-01-04T09:00:00Z", 30, "x")};
    EXPECT_TRUE(exportspans(utc, ExportFormat::Csv, {}).contains("\n2027-01-04T09:00:00+00:00,2027-01-04T09:00:30+00:00,30,"));
    EXPECT_EQ(QJsonDocument::fromJson(exportspans(utc, ExportFormat::Json, {}))[0]["end"], "2027-01-04T09:00:30+00:00");
}

} // namespace
