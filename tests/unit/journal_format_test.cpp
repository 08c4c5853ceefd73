/*
 * Writes a tick and a correction as journal lines and parses them back, then gives the tick parser
 * lines it must refuse or tell apart as heading or blank. Written lines end in CR LF while the
 * parsers take a line without it, so chopped(2) stands between the two.
 */
#include "journal/journalformat.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

QDateTime at(const char* iso) {
    return QDateTime::fromString(iso, Qt::ISODate);
}

TEST(JournalFormat, TickLineRoundTripsTextsAndTime) {
    JournalTick t{at("2027-01-01T09:30:00+01:00"), 30, "/usr/bin/xterm", "say \"hi\", then, go", "",
                  TickKind::Held, 41};
    const QByteArray line = journalline(t);
    // Text fields are quoted even when empty, with inner quotes doubled; time, seconds, kind and
    // id stand bare.
    EXPECT_EQ(line, "2027-01-01T09:30:00+01:00,30,\"/usr/bin/xterm\",\"say \"\"hi\"\", then, go\","
                    "\"\",held,41\r\n");
    TickParser p;
    TickView v;
    ASSERT_EQ(p.parse(QByteArrayView(line).chopped(2), v), LineResult::Good);
    // The instant and its offset come back as two numbers: 08:30 UTC and 3600 s.
    EXPECT_EQ(v.start, t.start.toSecsSinceEpoch());
    EXPECT_EQ(v.offset, 3600);
    EXPECT_EQ(v.seconds, 30);
    EXPECT_EQ(v.title, "say \"hi\", then, go");
    EXPECT_EQ(v.kind, TickKind::Held);
    EXPECT_EQ(v.id, 41);
}

TEST(JournalFormat, DamagedTickLines) {
    // The seconds may reach 90000, which is 25 hours, so 90001 is refused. A drop needs negative
    // seconds and a tick must not have them. The last number is beyond 64 bits and must be
    // refused, not wrapped.
    const char* lines[] = {
        "2027-01-01T09:30:00+01:00,30,\"a\",\"b\",\"c\",tick",              // a field short
        "2027-01-01T09:30:00+01:00,30,\"a\",\"b\",\"c\",tick,1,2",          // a field too many
        "2027-01-01T09:30:00+01:00,30,\"a,\"b\",\"c\",tick,1",              // a quote left open
        "2027-01-01T09:30:00+01:00,30,\"a\"x,\"b\",\"c\",tick,1",           // text after the quote
        "2027-02-30T09:30:00+01:00,30,\"a\",\"b\",\"c\",tick,1",            // no such day
        "2027-01-01 09:30:00,30,\"a\",\"b\",\"c\",tick,1",                  // no offset
        "2027-01-01T09:30:00+01:00,90001,\"a\",\"b\",\"c\",tick,1",         // past a day
        "2027-01-01T09:30:00+01:00,-30,\"a\",\"b\",\"c\",tick,1",           // negative tick
        "2027-01-01T09:30:00+01:00,30,\"a\",\"b\",\"c\",drop,1",            // positive drop
        "2027-01-01T09:30:00+01:00,30,\"a\",\"b\",\"c\",lunch,1",           // no such kind
        "2027-01-01T09:30:00+01:00,30,\"a\",\"b\",\"c\",tick,-1",           // negative id
        "2027-01-01T09:30:00+01:00,99999999999999999999,\"a\",\"b\",\"c\",tick,1", // overflow
    };
    // One parser takes all the lines, so a damaged one must leave nothing behind that spoils the
    // heading and the blank line after it.
    TickParser p;
    TickView v;
    for (const char* l : lines) EXPECT_EQ(p.parse(l, v), LineResult::Damaged) << l;
    EXPECT_EQ(p.parse(QByteArray(journallinelimit + 1, 'x'), v), LineResult::Damaged);
    EXPECT_EQ(p.parse(QByteArrayView(journalheading).chopped(2), v), LineResult::Heading);
    EXPECT_EQ(p.parse("  ", v), LineResult::Blank);
}

TEST(JournalFormat, CorrectionLineRoundTrips) {
    Correction c;
    // Another offset than that of the range, to show that each time keeps its own.
    c.made = at("2027-01-02T08:00:00-05:00");
    c.host = "desk";
    c.from = at("2027-01-01T14:00:00+01:00");
    c.to = at("2027-01-01T15:00:00+01:00");
    c.action = CorrectionAction::Add;
    c.program = "";
    c.title = "Client call";
    c.project = "Acme";
    c.id = 7;
    const QByteArray line = correctionline(c);
    Correction r;
    ASSERT_EQ(parsecorrection(QByteArrayView(line).chopped(2), r), LineResult::Good);
    EXPECT_EQ(r.made, c.made);
    // QDateTime compares instants, so the equality above would hold with the offset lost.
    EXPECT_EQ(r.made.offsetFromUtc(), -5 * 3600);
    EXPECT_EQ(r.from, c.from);
    EXPECT_EQ(r.to, c.to);
    EXPECT_EQ(r.action, CorrectionAction::Add);
    EXPECT_EQ(r.title, "Client call");
    EXPECT_EQ(r.project, "Acme");
    EXPECT_EQ(r.id, 7);
    // A range ending before it starts is damage. The rest of the line stays as it was read well
    // above, so only the order of the times can be the cause.
    Correction backwards = c;
    std::swap(backwards.from, backwards.to);
    EXPECT_EQ(parsecorrection(QByteArrayView(correctionline(backwards)).chopped(2), r),
              LineResult::Damaged);
}

} // namespace
