// Away time is not work: the ticks of a user who left are taken back, none
// is credited while away, a lock or sleep is away at once; on the fake clock
// and a fake absence service that says idle from its threshold on, as the
// real sources do.
#include "core/away.h"
#include "core/busy.h"
#include "core/sampling.h"
#include "core/sorting.h"
#include "core/taskdb.h"
#include "persistence/history.h"
#include "persistence/save.h"
#include "support/fixture.h"
#include "support/journalfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cctype>
#include <string>

namespace {

// The user at the fake machine: ticks of 30 seconds, away after 5 minutes.
class Away : public ZarnTest {
  protected:
    void SetUp() override {
        ZarnTest::SetUp();
        lastinput = clock.monotonic();
        awaysettingschanged();
        watchabsence();
        windows.set("Editor", "/usr/bin/editor");
    }
    // What the source says now: idle from the threshold on, since the last input.
    void tell() {
        Presence p = absence.now;
        p.idle = clock.monotonic() - lastinput >= absence.limit;
        p.lastinput = lastinput;
        absence.set(p);
    }
    // The user types a second before the tick.
    void typed() {
        clock.advance(29);
        lastinput = clock.monotonic();
        clock.advance(1);
        tell();
    }
    void quiet(double seconds = 30) {
        clock.advance(seconds);
        tell();
    }
    void lock(bool on) {
        absence.now.locked = on;
        tell();
    }
    // The machine sleeps: the monotonic clock stands still, and the clock
    // service tells on the next look.
    void sleep(double seconds) {
        clock.sleep(seconds);
        absence.sleep(Slept{clock.monotonic(), seconds, {}, {}, "clock"});
    }
    // One tick after each step of a script: k input just before it, . none,
    // L the screen locked, U unlocked by typing, z an hour's sleep before it,
    // Z ten minutes' sleep and input right after waking. While a command
    // runs, the ticks only queue their samples.
    void run(const std::string& script) {
        for (const char c : script) {
            switch (c) {
            case 'k': typed(); break;
            case '.': quiet(); break;
            case 'L':
                quiet();
                lock(true);
                break;
            case 'U':
                lock(false);
                typed();
                break;
            case 'z':
                sleep(3600);
                quiet();
                break;
            case 'Z':
                sleep(600);
                typed();
                break;
            }
            busy ? queuesample() : takesample();
        }
    }
    int ticks(const QString& title = "Editor") const {
        for (int k = 1; k <= lastused; ++k)
            if (tasks[k].tasktitle == title) return tasks[k].taskduration;
        return -1;
    }
    double lastinput = 0;
};

struct AwayCase {
    const char* what;
    std::string script;
    int credited;
    int awayminutes = 5;
    bool present = false;   // the window's program is on the present list
    bool inhibited = false; // a program holds an inhibit of idleness
};

void PrintTo(const AwayCase& c, std::ostream* os) {
    *os << c.what;
}

std::string casename(const char* what) {
    std::string name;
    for (const char* c = what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

class AwayRule : public Away, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(AwayRule, Table) {
    const AwayCase& c = GetParam();
    awayminutes = int16_t(c.awayminutes);
    awaysettingschanged();
    if (c.present) presentprograms[3] = "/usr/bin/editor";
    absence.now.inhibited = c.inhibited;
    run(c.script);
    EXPECT_EQ(ticks(), c.credited) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, AwayRule,
    ::testing::Values(
        AwayCase{"typing all along", "kkkk", 4},
        AwayCase{"nine quiet ticks are not yet away", "kkkk.........", 13},
        AwayCase{"the tenth takes the nine back and earns nothing", "kkkk..........", 4},
        AwayCase{"none while away, crediting resumes with input", "kkkk............kk", 6},
        AwayCase{"quiet, then typing again before the away time", "kk........kk", 12},
        AwayCase{"input that returns only at the away time comes too late", "kk.........kk", 4},
        AwayCase{"a locked screen is away at once", "kkLLLUk", 4},
        AwayCase{"idle before the lock that reached the away time goes back", "kk....LLLLLLLLU", 3},
        AwayCase{"idle before a short lock stays", "kk....LLU", 7},
        AwayCase{"time slept counts as time without input", "kk..zk", 3},
        AwayCase{"a tick after a sleep earns one tick, never the sleep", "kkkZ", 4},
        AwayCase{"the idle rule off: quiet ticks count", "kk............", 14, 0},
        AwayCase{"the idle rule off: a lock still counts", "kkLLUk", 4, 0},
        AwayCase{"a present program counts through the quiet", "kk............", 14, 5, true},
        AwayCase{"but not through a lock", "kkLLUk", 4, 5, true},
        AwayCase{"an inhibit of idleness counts as present", "kk............", 14, 5, false, true}),
    [](const auto& info) { return casename(info.param.what); });

// A tick the user left early in goes back; one with most of its time typed
// in stays. The taking back changes the database as a tick does.
TEST_F(Away, TakingBackIsATickBackwards) {
    sortorder = "L";
    run("kk");
    clock.advance(20);
    lastinput = clock.monotonic(); // two thirds of the next tick typed in
    quiet(10);
    takesample();
    run(".........");
    EXPECT_EQ(ticks(), 12);
    dbchanged = false;
    setsortstate(Sorted);
    view.calls.clear();
    run(".");
    EXPECT_EQ(ticks(), 3);
    EXPECT_TRUE(dbchanged);
    EXPECT_EQ(sortstate, SemiSorted);
    EXPECT_EQ(view.calls.count("refreshtimecell 1"), 9);
}

// Deleted, merged into another, or made anew: an entry gives back only what
// it has, and the others nothing.
TEST_F(Away, AnEntryGoneMeanwhileIsLeftAsItIs) {
    run("kk.....");
    ASSERT_EQ(ticks(), 7);
    const int other = addentry("Mail", 40);
    tasks[1].tasktitle = "Editor, merged away";
    run(".....");
    EXPECT_EQ(tasks[1].taskduration, 7);
    EXPECT_EQ(tasks[other].taskduration, 40);

    tasks[1].tasktitle = "Editor";
    tasks[1].taskduration = 1;
    run("kk.....");
    ASSERT_EQ(ticks(), 8);
    tasks[1].taskduration = 2; // made anew: less than the ticks on trial
    run(".....");
    EXPECT_EQ(ticks(), 0);
}

// The journal holds the ticks on trial as held at once, and takes them back
// by drop lines, each its task and the start of its interval, across midnight;
// the stretch away is a line of its own once the user is back.
TEST_F(Away, TheJournalHoldsTheTicksAndDropsThemOnTheirDays) {
    clock.current = QDateTime(QDate(2026, 12, 22), QTime(23, 55));
    run("kk...........");
    ASSERT_EQ(ticks(), 2);
    QStringList held, dropped;
    for (const QString& l : journalticks(journaldays(localjournal()))) {
        const QString task = l.section(' ', 2, 2), start = l.section(' ', 3, 3);
        EXPECT_EQ(task, "/usr/bin/editor|Editor|") << l.toStdString();
        if (l.startsWith("held 30 ")) held << start;
        else if (l.startsWith("drop -30 ")) dropped << start;
        else ADD_FAILURE() << l.toStdString();
    }
    EXPECT_EQ(held.size() - dropped.size(), 2) << "what stays credited";
    for (const QString& d : dropped) EXPECT_TRUE(held.contains(d)) << d.toStdString();
    EXPECT_TRUE(held.contains("23:59:30") && held.contains("00:00:00")) << held.join(' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(localjournal() + "2026-12-23.csv"));
    run("k");
    const QStringList after = journalticks(journaldays(localjournal()));
    EXPECT_EQ(after.filter(QRegularExpression("^away [0-9]+ \\|idle\\| 23:55:[0-9]{2} ")).size(), 1)
        << after.join('\n').toStdString();
}

// A new task seen while the user is without input waits: the full
// database's oldest entry stays until the user is known to be there.
TEST_F(Away, ANewEntryWaitsForThePresence) {
    maxrecords = 3;
    addentry("Oldest", 5, "/usr/bin/a", {}, "202612200900");
    addentry("Middle", 5, "/usr/bin/b", {}, "202612210900");
    run("k");
    ASSERT_EQ(lastused, 3);
    windows.set("Video call", "/usr/bin/call");
    run("...");
    EXPECT_EQ(lastused, 3);
    EXPECT_EQ(tasks[1].tasktitle, "Oldest");
    EXPECT_EQ(heldsamples.size(), 3u);
    // Input returns: the waiting ticks go in, in order, and then this one.
    run("k");
    EXPECT_EQ(ticks("Video call"), 4);
    EXPECT_EQ(ticks("Oldest"), -1);
    EXPECT_TRUE(heldsamples.empty());

    // Away before the presence was known: they are dropped.
    windows.set("Screen saver preview", "/usr/bin/preview");
    run("..........k");
    EXPECT_EQ(ticks("Screen saver preview"), 1);
    EXPECT_EQ(ticks("Middle"), -1);
    EXPECT_EQ(ticks("Video call"), 4);
}

// A quit judges the stretch without input up to its moment: below the away
// time the trial ticks stay and the held ones are credited in order, into
// the log and the day's history of the same save; once it reached the away
// time, by the quit's moment or by the input that came, they are not.
TEST_F(Away, AQuitCreditsTheHeldTicksOfAStretchBelowTheAwayTime) {
    const struct {
        const char* what;
        double quietfor;     // seconds after the last tick until the quit (or the key)
        bool key;            // a key just before the quit: the Quit command's
        int16_t awayminutes; // as set at the quit
        bool credited;
    } cases[] = {
        {"at once", 0, false, 5, true},
        {"the Quit command's key before the away time", 20, true, 5, true},
        {"its key only after the away time", 35, true, 5, false},
        {"without input past the away time", 40, false, 5, false},
        {"the rule turned off before the quit", 40, false, 0, true},
    };
    for (const auto& c : cases) {
        resetstate();
        windir = logfilepath = dir.path() + "/";
        historyhost = "desk";
        mintime = 0;
        view.ended = false;
        QFile::remove(path("zarn.log"));
        QDir(path("history")).removeRecursively();
        QDir(localjournal()).removeRecursively();
        clock.current = QDateTime(QDate(2026, 12, 22), QTime(10, 0));
        windows.set("Editor", "/usr/bin/editor");
        run("kk.");
        windows.set("Reading", "/usr/bin/reader");
        run("....");
        windows.set("Slides", "/usr/bin/slides");
        run("....");
        ASSERT_EQ(heldsamples.size(), 8u) << c.what;
        clock.advance(c.quietfor);
        if (c.key) lastinput = clock.monotonic();
        tell();
        awayminutes = c.awayminutes;
        quitprogram();
        ASSERT_TRUE(view.ended) << c.what;

        const QString log = QString::fromUtf8(readall("zarn.log"));
        // Delivered at the quit: each title's held seconds, less those dropped.
        const QStringList history = journalticks(readall("history/desk/2026-12-22.csv"));
        const auto seconds = [&history](const QString& title) {
            int sum = 0;
            for (const QString& l : history)
                if (l.section(' ', 2, 2).section('|', 1, 1) == title) sum += l.section(' ', 1, 1).toInt();
            return sum;
        };
        EXPECT_EQ(ticks("Editor"), c.credited ? 3 : 2) << c.what;
        for (const char* title : {"Reading", "Slides"}) {
            EXPECT_EQ(ticks(title), c.credited ? 4 : -1) << c.what << ": " << title;
            EXPECT_EQ(log.contains(QString("\"%1\",\"\",2,").arg(title)), c.credited) << c.what;
            EXPECT_EQ(seconds(title), c.credited ? 120 : 0)
                << c.what << "\n"
                << history.join('\n').toStdString();
        }
        if (c.credited) {
            EXPECT_EQ(tasks[2].tasktitle, "Reading") << c.what << ": in the order they were seen";
            EXPECT_EQ(tasks[3].tasktitle, "Slides") << c.what;
        }
    }
}

// A question of the program holds the crediting; the ticks queued meanwhile
// are judged as they would have been at their moment.
TEST_F(Away, SamplesQueuedBehindAQuestionCountToo) {
    run("kk");
    {
        BusyGuard question;
        run("............");
        EXPECT_EQ(ticks(), 2);
    }
    EXPECT_EQ(ticks(), 2);
    EXPECT_TRUE(trialcredits.empty());

    // The user came back while the question was open.
    run("k");
    {
        BusyGuard question;
        run("...kk");
    }
    EXPECT_EQ(ticks(), 8);
    // And left again: what was credited before the question goes back too.
    run("......");
    {
        BusyGuard question;
        run(".....");
    }
    EXPECT_EQ(ticks(), 8);
}

TEST_F(Away, TheStatusLineSaysSinceWhen) {
    EXPECT_EQ(awaytext(), "");
    run("kk");
    const QTime left = clock.now().addSecs(-1).time();
    run("..........");
    EXPECT_EQ(awaytext(), "Away since " + left.toString("hh:mm"));
    // Input shows at once, before the next tick.
    typed();
    EXPECT_EQ(awaytext(), "");
    takesample();

    // A lock at once, from its own moment, and the view is told.
    quiet(90);
    view.calls.clear();
    lock(true);
    EXPECT_EQ(awaytext(), "Away since " + clock.now().time().toString("hh:mm"));
    EXPECT_TRUE(view.calls.contains("updatestatus"));
    // Idle since before the lock: once that reached the away time, since then.
    quiet(300);
    takesample();
    EXPECT_EQ(awaytext(), "Away since " + clock.now().addSecs(-390 - 1).time().toString("hh:mm"));
    lock(false);
    typed();
    EXPECT_EQ(awaytext(), "");
}

TEST_F(Away, TheThresholdIsATickOrTheAwayTime) {
    const struct {
        const char* tickms;
        const char* awayms;
        int16_t minutes;
        double seconds, threshold;
    } cases[] = {
        {"", "", 5, 300, 30},    {"", "", 0, 0, 30},         {"", "", -3, 0, 30},
        {"", "2000", 5, 2, 2},   {"200", "2000", 5, 2, 0.2}, {"200", "0", 5, 0, 0.2},
        {"60000", "", 0, 0, 60},
    };
    for (const auto& c : cases) {
        qputenv("ZARN_TICK_MS", c.tickms);
        qputenv("ZARN_AWAY_MS", c.awayms);
        if (!*c.awayms) qunsetenv("ZARN_AWAY_MS");
        awayminutes = c.minutes;
        awaysettingschanged();
        EXPECT_EQ(awayseconds(), c.seconds) << c.tickms << " " << c.awayms << " " << c.minutes;
        EXPECT_EQ(absence.limit, c.threshold) << c.tickms << " " << c.awayms << " " << c.minutes;
    }
    qunsetenv("ZARN_TICK_MS");
    qunsetenv("ZARN_AWAY_MS");
}

} // namespace
