// Durations, paths and the six orders of the database.
#include "core/datefmt.h"
#include "core/sorting.h"
#include "support/fixture.h"

class Sorting : public ZarnTest {
  protected:
    QStringList titles() const {
        QStringList out;
        for (int i = 1; i <= lastused; ++i)
            out << tasks[i].tasktitle;
        return out;
    }
};

TEST_F(Sorting, FormatDuration) {
    struct Case {
        int ticks;
        const char* print;
    } cases[] = {
        {0, " 1 min "},
        {1, " 1 min "},
        {3, " 2mins "},
        {5, " 2mins "},
        {7, " 4mins "},
        {119, " 60mins "},
        {120, "1 hr  1 min "},
        {130, "1 hr  5mins "},
        {250, "2 hrs  5mins "},
        {240, "2 hrs  1 min "},
        {32767, "273 hrs  4mins "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatduration(c.ticks, DurationStyle::Print), c.print) << c.ticks;
    EXPECT_EQ(formatduration(240, DurationStyle::Grid), "2 hrs \r\n1 min ");
}

TEST_F(Sorting, LastBackslash) {
    struct Case {
        const char* path;
        int pos;
    } cases[] = {{"/usr/bin/xterm", 9},
                 {"DOS application ", 16},
                 {"a", 1},
                 {"", 0},
                 {"/usr/bin/", 5},
                 {"/x", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(lastbackslash(c.path), c.pos) << c.path;
}

TEST_F(Sorting, KeysOfTheOrders) {
    addentry("t", 43, "/usr/bin/WRITE.EXE", {}, "202612221045");
    sortorder = "S";
    EXPECT_EQ(sortkey(1), "00043=001");
    sortorder = "L";
    EXPECT_EQ(sortkey(1), "99956=001");
    sortorder = "A";
    EXPECT_EQ(sortkey(1), "WRITE.EXE=001");
}

TEST_F(Sorting, EachOrderWithItsTieBreaks) {
    struct Case {
        const char* order;
        QStringList expected;
    } cases[] = {
        {"S", {"zero", "b", "a", "C", "d"}}, // equal durations keep their order
        {"L", {"C", "d", "b", "a", "zero"}}, // a 0-tick entry sorts last
        {"O", {"b", "a", "C", "zero", "d"}}, // "=" sorts after the digits
        {"N", {"zero", "C", "a", "b", "d"}},
        {"A", {"d", "zero", "b", "C", "a"}}, // empty file part first, then case-insensitive
        {"T", {"a", "b", "C", "d", "zero"}},
    };
    for (const Case& c : cases) {
        resetstate();
        addentry("b", 10, "/apps/PBRUSH.EXE", {}, "202612221000");
        addentry("a", 10, "/windows/WRITE.EXE", {}, "202612221100");
        addentry("C", 500, "/bin/pbrush.exe", {}, "202612221200");
        addentry("d", 500, "DOS application ", {}, "");
        addentry("zero", 0, "/bin/CALC", {}, "202612231200");
        sortorder = c.order;
        undokind = UndoExclusionAndDeletion;
        sortdatabase();
        EXPECT_EQ(titles(), c.expected) << c.order;
        EXPECT_EQ(sortstate, 2);
        EXPECT_EQ(undokind, 2);
        EXPECT_EQ(undocount, 5);
    }
}

TEST_F(Sorting, TitlesDifferingInCaseKeepTheirOrder) {
    addentry("report", 1);
    addentry("REPORT", 1);
    addentry("Report", 1);
    sortorder = "T";
    sortdatabase();
    EXPECT_EQ(titles(), (QStringList{"report", "REPORT", "Report"}));
}

TEST_F(Sorting, AnOrderOutsideTheSixIsNotUsed) {
    addentry("b", 1);
    addentry("a", 2);
    sortorder = "X";
    EXPECT_EQ(sortindex(), -1);
    sortdatabase();
    EXPECT_EQ(titles(), (QStringList{"b", "a"}));
    EXPECT_EQ(sortstate, 0);
}

TEST_F(Sorting, EmptyDatabaseSortsToSorted) {
    sortdatabase();
    EXPECT_EQ(lastused, 0);
    EXPECT_EQ(sortstate, 2);
    EXPECT_TRUE(view.calls.contains("refreshgrid"));
}

TEST_F(Sorting, DatePatterns) {
    const QDate d(1994, 12, 1);
    struct Case {
        const char* pattern;
        const char* text;
    } cases[] = {{"yyyymmdd", "19941201"},
                 {"dd/MM/yy", "01/12/94"},
                 {"d.M.yyyy", "1.12.1994"},
                 {"dd-mmm-yy", "01-Dec-94"},
                 {"ddd dd", "Thu 01"}};
    for (const Case& c : cases)
        EXPECT_EQ(formatdate(d, c.pattern), c.text) << c.pattern;
    EXPECT_EQ(formatstamp(QDateTime(d, QTime(7, 3))), "01/12/94 07:03");
    EXPECT_EQ(daynumber(QDate(1899, 12, 31)), 1);
}
