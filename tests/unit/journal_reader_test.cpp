// The journal read back: lines cut from chunks, ticks made spans (held and
// dropped, repeated, past a day, the clock going back), corrections applied,
// and the folders as another machine or a sync tool may leave them.
#include "journal/journalreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The ticks lie on the day before today, so a second day's file can still be dated today, and only
// today.addDays(1) is in the future.
const QDate day(2027, 1, 5);
const QDate today(2027, 1, 6);
// A fixed offset keeps the expected hours the same in whatever time zone the tests run.
constexpr int offset = 3600; // +01:00

QDateTime at(const QString& hhmm, const QDate& d = day) {
    return QDateTime(d, QTime::fromString(hhmm, "HH:mm"), Qt::OffsetFromUTC, offset);
}

// One line of the journal; "13:00" time, a task named by its title.
QByteArray tick(const QString& time, qint64 seconds, const QString& title, int64_t id,
                TickKind kind = TickKind::Tick, const QDate& d = day) {
    return journalline({at(time, d), seconds, "/usr/bin/editor", title, {}, kind, id});
}

QString hhmm(int64_t epoch) {
    return QDateTime::fromSecsSinceEpoch(epoch, Qt::OffsetFromUTC, offset).toString("HH:mm");
}

// The day's spans as "09:00-10:00 Notes".
QStringList shown(const SpanBuilder::Day& d) {
    // A part left with no seconds is not shown, so a span emptied by a drop counts as gone whether
    // or not it is still in the list.
    QStringList out;
    for (const SpanBuilder::Part& p : d.spans)
        if (p.seconds > 0)
            out << hhmm(p.start) + "-" + hhmm(p.end()) + " " + QString::fromUtf8(p.title);
    return out;
}

// Reads the days' lines as one machine's, each day a file.
std::vector<SpanBuilder::Day> build(const std::vector<QByteArray>& days, JournalSkipped& skipped) {
    // Takes the lines the way of a real read: splitter, then builder, then finished days. The file
    // at index i belongs to day plus i, and one builder sees them all, since ids and held ticks
    // reach from one file into the next.
    SpanBuilder b(today, skipped);
    std::vector<SpanBuilder::Day> out;
    SpanBuilder::Day d;
    LineSplitter split;
    const auto take = [&](QByteArrayView line, bool overlong) { b.line(line, overlong); };
    for (size_t i = 0; i < days.size(); ++i) {
        // Must come before the file's lines, which the builder counts to the day begun last.
        b.beginday(day.addDays(qint64(i)));
        split.feed(journalheading + days[i], take);
        // Hands over a last line without a line break and leaves the splitter ready for the next
        // file.
        split.finish(take);
        // With false only days that are settled come out: a drop in the next file may still take
        // back held ticks of this one.
        while (b.takeday(d, false))
            out.push_back(std::move(d));
    }
    // No more lines can come, so the days still waiting are given out as they stand.
    while (b.takeday(d, true))
        out.push_back(std::move(d));
    return out;
}

} // namespace

TEST(LineSplitter, LinesAreTheSameWhereverTheChunksAreCut) {
    // CR LF, a bare LF, an empty line and a last line without an end, all in one text.
    const QByteArray data = "one\r\ntwo\n\nthree " + QByteArray(40, 'x') + "\r\nlast";
    const QStringList expected{"one", "two", "", "three " + QString(40, 'x'), "last"};
    // From single bytes, which part each CR from its LF, up to the whole text at once.
    for (qsizetype chunk = 1; chunk <= data.size(); ++chunk) {
        SCOPED_TRACE(chunk);
        QStringList lines;
        LineSplitter split;
        const auto take = [&](QByteArrayView l, bool overlong) {
            lines << (overlong ? QString("(overlong)") : QString::fromUtf8(l));
        };
        for (qsizetype at = 0; at < data.size(); at += chunk)
            split.feed(QByteArrayView(data).sliced(at, std::min(chunk, data.size() - at)), take);
        // The word last has no line break, so only finish can deliver it.
        split.finish(take);
        EXPECT_EQ(lines, expected);
    }
    // A line past the limit is told as one, in whatever chunks it comes.
    QStringList lines;
    // Eight characters just fit, the CR not counted. 123456, 789 and 0123 are one line of 13 over
    // three chunks and told once; ok must come through whole after it. The ten characters at the
    // end have no line break and are told as overlong by finish.
    LineSplitter split(8);
    const auto take = [&](QByteArrayView l, bool overlong) {
        lines << (overlong ? QString("(overlong)") : QString::fromUtf8(l));
    };
    for (const char* c : {"12345678\r\n", "123456", "789", "0123\nok", "\n1234567890"})
        split.feed(c, take);
    split.finish(take);
    EXPECT_EQ(lines, (QStringList{"12345678", "(overlong)", "ok", "(overlong)"}));
}

TEST(JournalName, OnlyTheJournalsOwnNamesAreRead) {
    // A day needs its full form and a date that exists, so 2027-02-30 and 2027-1-5 are no days.
    // The copies that sync tools leave beside a file carry extra text in the name; read as days
    // they would count the same time twice.
    const struct {
        const char* name;
        JournalName kind;
    } cases[] = {
        {"2027-01-05.csv", JournalName::Day},
        {"2027-01.csv", JournalName::Month},
        {"corrections.csv", JournalName::Corrections},
        {".owner", JournalName::Owner},
        {"2027-01-05 (conflict 2027-01-06).csv", JournalName::Other},
        {"2027-01-05.sync-conflict-20270106-101010-ABCDEF.csv", JournalName::Other},
        {"2027-01-05 (1).csv", JournalName::Other},
        {"2027-01-05_conflict-20270106.csv", JournalName::Other},
        {"2027-02-30.csv", JournalName::Other},
        {"2027-1-5.csv", JournalName::Other},
        {"2027-01-05.csv.tmp", JournalName::Other},
        {"20270105.csv", JournalName::Other},
    };
    for (const auto& c : cases) {
        QDate d;
        EXPECT_EQ(journalname(c.name, d), c.kind) << c.name;
    }
}

// Each case gives the files of one machine and the spans expected of the first. In the second case
// the drop of -1200 s at 09:10 takes back the two held Notes ticks of 600 s, while the held Mail
// tick stays, being of another task. In the case of the day before, the drop stands in the second
// file but is dated by the first day.
TEST(Spans, TicksBecomeSpans) {
    const struct {
        const char* what;
        std::vector<QByteArray> days;
        QStringList spans; // of the first day
        // The lines left out, by reason; a case that expects none shows that nothing was lost on
        // the way.
        int64_t repeated, overday, future;
    } cases[] = {
        {"consecutive ticks of a task are one span",
         {tick("09:00", 1800, "Notes", 1) + tick("09:30", 1800, "Notes", 2) +
          tick("10:00", 600, "Mail", 3) + tick("10:10", 600, "Notes", 4)},
         {"09:00-10:00 Notes", "10:00-10:10 Mail", "10:10-10:20 Notes"}, 0, 0, 0},
        {"held ticks count until a drop takes them back",
         {tick("09:00", 600, "Notes", 1) + tick("09:10", 600, "Notes", 2, TickKind::Held) +
          tick("09:20", 600, "Notes", 3, TickKind::Held) + tick("09:30", 600, "Mail", 4) +
          tick("09:40", 600, "Mail", 5, TickKind::Held) + tick("09:10", -1200, "Notes", 6, TickKind::Drop)},
         {"09:00-09:10 Notes", "09:30-09:50 Mail"}, 0, 0, 0},
        {"a span of held ticks alone goes with its drop",
         {tick("09:00", 600, "Mail", 1) + tick("09:10", 600, "Notes", 2, TickKind::Held) +
          tick("09:10", -600, "Notes", 3, TickKind::Drop)},
         {"09:00-09:10 Mail"}, 0, 0, 0},
        {"a drop of its first held ticks starts a span at the tick after",
         {tick("09:00", 600, "Notes", 1, TickKind::Held) + tick("09:10", 600, "Notes", 2) +
          tick("09:00", -600, "Notes", 3, TickKind::Drop)},
         {"09:10-09:20 Notes"}, 0, 0, 0},
        {"repeated ids are dropped: a doubled file, a line delivered twice",
         {tick("09:00", 600, "Notes", 1) + tick("09:10", 600, "Notes", 2) +
          tick("09:00", 600, "Notes", 1) + tick("09:10", 600, "Notes", 2) +
          tick("09:20", 600, "Notes", 3) + tick("09:20", 600, "Notes", 3)},
         {"09:00-09:30 Notes"}, 3, 0, 0},
        {"a day holds 25 hours at most",
         {[] {
             // 26 hours, all starting at 00:00. The 25th fills the day and the 26th is left out,
             // and 25 hours after 00:00 the clock shows 01:00. The ids must differ, or the ticks
             // would be dropped as repeated.
             QByteArray out;
             for (int i = 0; i < 26; ++i)
                 out += tick("00:00", 3600, "Long", i + 1);
             return out;
         }()},
         {"00:00-01:00 Long"}, 0, 1, 0},
        {"the clock going back: still one span, its seconds the sum",
         {tick("02:50", 600, "Notes", 1) + tick("02:00", 600, "Notes", 2) +
          tick("02:10", 600, "Notes", 3)},
         {"02:50-03:20 Notes"}, 0, 0, 0},
        {"an away line ends the span before it",
         {tick("09:00", 600, "Notes", 1) + tick("09:10", 1800, "screen locked", 2, TickKind::Away) +
          tick("09:40", 600, "Notes", 3)},
         {"09:00-09:10 Notes", "09:40-09:50 Notes"}, 0, 0, 0},
        {"a drop reaches the held ticks of the day before",
         {tick("09:00", 600, "Notes", 1) + tick("23:50", 600, "Notes", 2, TickKind::Held),
          tick("23:50", -600, "Notes", 3, TickKind::Drop, day) + tick("00:10", 600, "Notes", 4, TickKind::Tick, day.addDays(1))},
         {"09:00-09:10 Notes"}, 0, 0, 0},
        {"a line dated after today is skipped",
         {tick("09:00", 600, "Notes", 1) + tick("09:00", 600, "Ahead", 2, TickKind::Tick, today.addDays(1))},
         {"09:00-09:10 Notes"}, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JournalSkipped skipped;
        const std::vector<SpanBuilder::Day> days = build(c.days, skipped);
        // A day comes out for each file, even when its only line was skipped, as the future one
        // is.
        ASSERT_EQ(days.size(), c.days.size());
        EXPECT_EQ(shown(days[0]), c.spans);
        EXPECT_EQ(skipped.repeated, c.repeated);
        EXPECT_EQ(skipped.overday, c.overday);
        EXPECT_EQ(skipped.future, c.future);
        // Ticks the parser refused would otherwise just be absent from the spans.
        EXPECT_EQ(skipped.damaged, 0);
    }
    // The day 25 hours long: exactly that much, the rest told as skipped.
    JournalSkipped skipped;
    int64_t sum = 0;
    // The case is picked by its place in the list, so a case put in before it moves this index.
    // Its span, shown as 00:00-01:00, could as well be a single hour; only the sum tells.
    const std::vector<SpanBuilder::Day> long25 = build({cases[5].days[0]}, skipped);
    for (const SpanBuilder::Part& p : long25[0].spans)
        sum += p.seconds;
    EXPECT_EQ(sum, journaldaylimit);
}

// The tick's title becomes the reason of the stretch, and its 1800 s appear in away but in no
// span.
TEST(Spans, AwayStretchesAreKeptNeverSummed) {
    JournalSkipped skipped;
    const auto days = build({tick("09:00", 600, "Notes", 1) +
                                 tick("09:10", 1800, "screen locked", 2, TickKind::Away)},
                            skipped);
    // Stops here if the list is empty, since the lines below take its first element.
    ASSERT_EQ(days[0].away.size(), 1u);
    EXPECT_EQ(days[0].away[0].seconds, 1800);
    EXPECT_EQ(days[0].away[0].reason, "screen locked");
    EXPECT_EQ(shown(days[0]), QStringList{"09:00-09:10 Notes"});
}

namespace {

// Made today about hours of the day before. The time of making decides which of two corrections
// wins, and the id is what an undo refers to.
Correction correction(const QString& made, CorrectionAction action, const QString& from,
                      const QString& to, const QString& title, int64_t id,
                      const QString& host = "desk") {
    Correction c;
    c.made = at(made, today);
    c.host = host;
    c.from = at(from);
    c.to = at(to);
    c.action = action;
    c.program = "/usr/bin/editor";
    c.title = title;
    c.id = id;
    return c;
}

} // namespace

TEST(Corrections, AppliedToTheSpansTheLaterMadeWinning) {
    using A = CorrectionAction;
    // Notes 09:00-10:00, Mail 10:00-11:00.
    const QByteArray base = tick("09:00", 1800, "Notes", 1) + tick("09:30", 1800, "Notes", 2) +
                            tick("10:00", 3600, "Mail", 3);
    Correction onlymail = correction("12:00", A::Task, "09:00", "11:00", "Other", 1);
    // The range covers Notes as well, so these two fields alone keep the change to Mail.
    onlymail.ofprogram = "/usr/bin/editor";
    onlymail.oftitle = "Mail";
    Correction mailnotwork = correction("12:00", A::NotWork, "09:00", "11:00", "", 1);
    mailnotwork.ofprogram = "/usr/bin/editor";
    mailnotwork.oftitle = "Mail";
    // Nothing to change by itself: its range has no length, and undoes names correction 1 by its
    // id.
    Correction undo = correction("12:05", A::Undo, "09:00", "09:00", "", 2);
    undo.undoes = 1;
    Correction undoundo = correction("12:06", A::Undo, "09:00", "09:00", "", 3);
    // Takes back the undo, not the correction, so correction 1 applies again.
    undoundo.undoes = 2;
    // A new task keeps the bounds of the spans beneath it: Call from 09:30 to 10:30 comes out in
    // two parts that meet at 10:00, where Notes gave way to Mail. An added span instead is one
    // piece, 09:45-10:15, and cuts its neighbours back. Of the two corrections made at 11:00 and
    // 12:00 the one of 12:00 wins, though it is first in the file and has the smaller id.
    const struct {
        const char* what;
        std::vector<Correction> corrections;
        QStringList spans;
    } cases[] = {
        {"another task for a range",
         {correction("12:00", A::Task, "09:30", "10:30", "Call", 1)},
         {"09:00-09:30 Notes", "09:30-10:00 Call", "10:00-10:30 Call", "10:30-11:00 Mail"}},
        {"another task for the ticks of one task only", {onlymail},
         {"09:00-10:00 Notes", "10:00-11:00 Other"}},
        {"not work", {correction("12:00", A::NotWork, "09:30", "10:30", "", 1)},
         {"09:00-09:30 Notes", "10:30-11:00 Mail"}},
        {"not work for the ticks of one task only", {mailnotwork}, {"09:00-10:00 Notes"}},
        {"a span split at a time", {correction("12:00", A::Split, "09:20", "09:20", "", 1)},
         {"09:00-09:20 Notes", "09:20-10:00 Notes", "10:00-11:00 Mail"}},
        {"an added span replaces what it overlaps",
         {correction("12:00", A::Add, "09:45", "10:15", "Client call", 1)},
         {"09:00-09:45 Notes", "09:45-10:15 Client call", "10:15-11:00 Mail"}},
        {"an added span on a day of no ticks at its hour",
         {correction("12:00", A::Add, "14:00", "15:00", "Client call", 1)},
         {"09:00-10:00 Notes", "10:00-11:00 Mail", "14:00-15:00 Client call"}},
        {"the later made wins, whatever the order of the lines",
         {correction("12:00", A::Task, "09:00", "10:00", "Later", 1),
          correction("11:00", A::Task, "09:00", "10:00", "Earlier", 2)},
         {"09:00-10:00 Later", "10:00-11:00 Mail"}},
        {"a later notwork takes an earlier added span",
         {correction("12:00", A::Add, "14:00", "15:00", "Client call", 1),
          correction("13:00", A::NotWork, "14:30", "16:00", "", 2)},
         {"09:00-10:00 Notes", "10:00-11:00 Mail", "14:00-14:30 Client call"}},
        {"an undo takes the last back",
         {correction("12:00", A::Task, "09:00", "10:00", "Call", 1), undo},
         {"09:00-10:00 Notes", "10:00-11:00 Mail"}},
        {"an undo undone brings it again",
         {correction("12:00", A::Task, "09:00", "10:00", "Call", 1), undo, undoundo},
         {"09:00-10:00 Call", "10:00-11:00 Mail"}},
        {"a correction of another machine leaves this one's",
         {correction("12:00", A::NotWork, "09:00", "11:00", "", 1, "laptop")},
         {"09:00-10:00 Notes", "10:00-11:00 Mail"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JournalSkipped skipped;
        // Built anew for each case, as apply changes the day in place.
        std::vector<SpanBuilder::Day> days = build({base}, skipped);
        // The corrections go through their written form, so these cases cover the reading of the
        // file too.
        QByteArray file = correctionsheading;
        for (const Correction& k : c.corrections)
            file += correctionline(k);
        Corrections corrections;
        // The order matters: everything is read first, since a later line may undo an earlier one
        // or have been made before it; then the corrections are settled, then applied.
        corrections.read(file, skipped);
        corrections.settle();
        // Only corrections that name this host touch the day; the one for laptop leaves it alone.
        corrections.apply("desk", days[0]);
        EXPECT_EQ(shown(days[0]), c.spans);
        EXPECT_EQ(skipped.damaged, 0);
    }
}

namespace {

// Lays out a folder of history with one folder per machine, and beside it the local journal of
// this machine, desk. Each test has its own temporary directory, removed with it.
class JournalFolders : public ::testing::Test {
  protected:
    // Ends in a slash, unlike own(); the paths built below and the expected names of files not
    // read depend on it.
    QString history() const { return dir.path() + "/history/"; }
    QString own() const { return dir.path() + "/state/journal"; }
    // Returns nothing, as ASSERT_TRUE requires of the function it stands in. The file is closed on
    // leaving, so the data is there before read looks.
    void write(const QString& path, const QByteArray& data) const {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    JournalRead read(const QString& host = {}) const {
        // Asks for the one day; an empty host means every machine.
        return readspans({history(), own(), "desk"}, {day, day, host, today});
    }
    static QStringList spans(const JournalRead& r) {
        QStringList out;
        for (const Span& s : r.spans)
            out << s.host + " " + s.start.toString("HH:mm") + " " + s.title + " " +
                       QString::number(s.seconds);
        return out;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(JournalFolders, TheOwnMachineFromItsJournalTheOthersFromTheFolder) {
    write(own() + "/2027-01-05.csv", journalheading + tick("09:00", 600, "Mine", 1));
    // The folder's copy of this machine's day, delivered: the local journal holds it all.
    write(history() + "desk/2027-01-05.csv", journalheading + tick("09:00", 600, "Mine", 1));
    // Another machine numbers its own lines, and what it has is read from the shared folder alone.
    write(history() + "laptop/2027-01-05.csv", journalheading + tick("10:00", 300, "Theirs", 7));
    // The laptop corrects this machine's time.
    write(history() + "laptop/corrections.csv",
          correctionsheading + correctionline(correction("12:00", CorrectionAction::Task, "09:00",
                                                         "09:05", "Call", 1)));
    const JournalRead r = read();
    // The tick of desk lies in both places but is counted once: 600 s from 09:00, cut by the
    // laptop's correction into Call to 09:05 and Mine to 09:10, 300 s each.
    EXPECT_EQ(r.hosts, (QStringList{"desk", "laptop"}));
    EXPECT_EQ(spans(r), (QStringList{"desk 09:00 Call 300", "desk 09:05 Mine 300",
                                     "laptop 10:00 Theirs 300"}));
    // The folder's copy of desk is passed over without being reported as a file not read.
    EXPECT_TRUE(r.skipped.notread.isEmpty()) << r.skipped.notread.join('\n').toStdString();
    // Naming a host leaves the other machine out.
    EXPECT_EQ(spans(read("laptop")), QStringList{"laptop 10:00 Theirs 300"});
}

TEST_F(JournalFolders, LinksCopiesAndOtherFilesAreNamedNotRead) {
    write(history() + "laptop/2027-01-05.csv", journalheading + tick("10:00", 300, "Theirs", 1));
    // Its id and hour differ from those of the proper file, so it is the name that keeps it out
    // and not the check for repeated ids.
    write(history() + "laptop/2027-01-05 (conflict 2027-01-06).csv",
          journalheading + tick("11:00", 300, "Copy", 2));
    // A well-formed journal, so that following the link to it would show up as a span.
    write(dir.path() + "/secret", journalheading + tick("12:00", 300, "Secret", 3));
    QDir().mkpath(history() + "mallory");
    ASSERT_EQ(symlink(qPrintable(dir.path() + "/secret"),
                      qPrintable(history() + "mallory/2027-01-05.csv")), 0);
    // Followed, this link would count the laptop's time once more under another name.
    ASSERT_EQ(symlink(qPrintable(history() + "laptop"), qPrintable(history() + "eve")), 0);
    // Opening a pipe to read can wait for a writer without end, so its type has to be known first.
    // It is dated the day before the one asked for and is named all the same.
    ASSERT_EQ(mkfifo(qPrintable(history() + "laptop/2027-01-04.csv"), 0600), 0);
    const JournalRead r = read();
    EXPECT_EQ(spans(r), QStringList{"laptop 10:00 Theirs 300"});
    QStringList notread = r.skipped.notread;
    // The order in which a folder is listed is not part of what is promised here, so both sides
    // are compared sorted.
    notread.sort();
    EXPECT_EQ(notread,
              (QStringList{history() + "eve: a link, not followed",
                           history() + "laptop/2027-01-04.csv: not a regular file",
                           history() + "laptop/2027-01-05 (conflict 2027-01-06).csv: not a journal file",
                           history() + "mallory/2027-01-05.csv: a link, not followed"}));
}
