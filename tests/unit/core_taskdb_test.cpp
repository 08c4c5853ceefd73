// The task database's rules: matching, new entries, the oldest entry given up
// when full, exclusions, the duration limit and the sort state.
#include "core/sampling.h"
#include "core/taskdb.h"
#include "support/fixture.h"

class TaskDb : public ZarnTest {
  protected:
    void sample(const QString& title, const QString& child = {},
                const QString& exe = "/usr/bin/p") {
        pws = title;
        ws = child;
        exename = exe;
        recordsample();
    }
};

TEST_F(TaskDb, MatchesTheTitlePairExactly) {
    addentry("Doc", 4);
    addentry("doc", 4);
    addentry("Doc", 4, "/usr/bin/p", "Print");
    addentry("Doc", 4); // a log can hold duplicates; the lower one is credited
    sample("Doc");
    EXPECT_EQ(tasks[1].taskduration, 5);
    EXPECT_EQ(tasks[4].taskduration, 4);
    EXPECT_EQ(view.calls.last(), "refreshtimecell 1");
    sample("Doc", "Print");
    EXPECT_EQ(tasks[3].taskduration, 5);
    EXPECT_TRUE(dbchanged);
}

TEST_F(TaskDb, FullDatabaseReplacesTheOldestEntry) {
    // Keys compare start code, then duration, then entry number.
    struct Case {
        const char* name;
        QList<std::pair<QString, int16_t>> entries; // startcode, ticks
        int replaced;
    } cases[] = {
        {"earliest start", {{"202612221000", 5}, {"202612220900", 50}, {"202612221100", 1}}, 2},
        {"same minute, smaller time", {{"202612221000", 30}, {"202612221000", 9}}, 2},
        {"same minute and time", {{"202612221000", 9}, {"202612221000", 9}}, 1},
        {"empty start code", {{"202612221000", 1}, {"", 100}}, 2},
        {"time over four digits", {{"202612221000", 10000}, {"202612221000", 9999}}, 2},
        {"a time below nothing as nothing", {{"202612221000", 0}, {"202612221000", -3}}, 1},
        // Start codes of two lengths (an edited log) compare as the keys' texts.
        {"a shorter start code's slash first", {{"202612221000", 1}, {"2026122210", 5}}, 2},
        {"a blank before the slash", {{"202612221000", 1}, {"202612221000 ", 50}}, 2},
        {"a slash in a start code", {{"20261222/1", 1}, {"20261222", 9}}, 2},
    };
    for (const Case& c : cases) {
        resetstate();
        shellname = "XXX";
        for (const auto& [code, ticks] : c.entries)
            addentry("E" + code, ticks, "/p", {}, code);
        maxrecords = int16_t(lastused);
        sample("New");
        EXPECT_EQ(lastused, maxrecords) << c.name;
        EXPECT_EQ(tasks[c.replaced].tasktitle, "New") << c.name;
        EXPECT_EQ(tasks[c.replaced].taskduration, 1) << c.name;
    }
}

TEST_F(TaskDb, LoweringMaxrecordsKeepsEntries) {
    for (int i = 0; i < 5; ++i)
        addentry(QString::number(i), 3, "/p", {}, "20261222100" + QString::number(i));
    maxrecords = 2;
    sample("New");
    EXPECT_EQ(lastused, 5);
    EXPECT_EQ(tasks[1].tasktitle, "New");
}

TEST_F(TaskDb, ExcludedProgramGetsNoNewEntryButOldOnesGrow) {
    exclusions[1] = "/usr/bin/secret";
    addentry("Old", 3, "/usr/bin/secret");
    sample("New", {}, "/usr/bin/secret");
    EXPECT_EQ(lastused, 1);
    EXPECT_TRUE(dbchanged);
    sample("Old", {}, "/usr/bin/secret");
    EXPECT_EQ(tasks[1].taskduration, 4);
}

TEST_F(TaskDb, DurationStopsAtTheLimit) {
    addentry("Long", maxduration - 1);
    sample("Long");
    sample("Long");
    EXPECT_EQ(tasks[1].taskduration, maxduration);
    EXPECT_EQ(addticks(maxduration, maxduration), maxduration);
}

TEST_F(TaskDb, DosApplicationsAreNamedSo) {
    sample("Command", {}, "/win/system/WINOA386.MOD");
    EXPECT_EQ(tasks[1].taskexe, "DOS application ");
}

TEST_F(TaskDb, SortStateFollowsTicksAndNewEntries) {
    struct Case {
        const char* order;
        bool newentry;
        SortState before, after;
    } cases[] = {
        {"S", false, Sorted, SemiSorted}, {"L", false, Sorted, SemiSorted},
        {"O", false, Sorted, Sorted},     {"N", false, Sorted, Sorted},
        {"A", false, Sorted, Sorted},     {"T", false, Sorted, Sorted},
        {"N", true, Sorted, SemiSorted},  {"N", true, SemiSorted, Unsorted},
        {"S", true, Unsorted, Unsorted},  {"O", true, Sorted, Sorted},
    };
    for (const Case& c : cases) {
        resetstate();
        shellname = "XXX";
        addentry("Old", 3);
        sortorder = c.order;
        sortstate = c.before;
        sample(c.newentry ? "New" : "Old");
        EXPECT_EQ(sortstate, c.after) << c.order << c.newentry << c.before;
    }
}
