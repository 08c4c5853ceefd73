// The printed database on the recording printer: the heading, the lines of
// an entry, where the time goes, the question, and what the user is told.
#include "platform/printer.h"
#include "support/fixture.h"
#include "windows/printing.h"

#include <QApplication>
#include <QCursor>

#include <new>

namespace {

// The recording printer's page is 10000 twips wide; at the body size of 10
// points a character is 100 twips wide and a line 200 twips high, so column n
// starts at (n - 1) * 100 and a time of 12 characters at 10000 - 1700.
const QStringList heading = {
    "bold 1",
    "size 24",
    "print \"\" at 0,0 end",
    "x 3440",
    "print \"Zarn Database\" at 3440,480 end",
    "size 10",
    "print \"\" at 0,960 end",
    "bold 0",
    "linewidth 6",
    "rule 0-10000 at 1160",
    "print \"\" at 0,1160 end",
};

} // namespace

class PrintLayout : public ZarnTest {
  protected:
    void SetUp() override {
        ZarnTest::SetUp();
        svc.printer = &printer;
    }
    // The calls for the entries: those after the heading, without enddoc.
    QStringList entrycalls() const {
        QStringList c = printer.calls.mid(heading.size());
        EXPECT_EQ(c.takeLast(), "enddoc");
        return c;
    }
    FakePrinter printer;
};

TEST_F(PrintLayout, EmptyDatabasePrintsTitleAndRule) {
    printdatabase();
    EXPECT_EQ(printer.calls, heading + QStringList{"enddoc"});
    EXPECT_TRUE(view.boxes.isEmpty());
}

TEST_F(PrintLayout, EntryWithoutChildTitleTakesTwoLines) {
    addentry("Editor", 130, "/usr/bin/ed");
    printdatabase();
    EXPECT_EQ(printer.calls.mid(0, heading.size()), heading);
    EXPECT_EQ(entrycalls(), (QStringList{
                                "tab 5",
                                "bold 1",
                                "print \"Editor\" at 400,1360",
                                "tab 100",
                                "x 8300",
                                "print \"1 hr  5mins \" at 8300,1360 end",
                                "tab 15",
                                "bold 0",
                                "print \"/usr/bin/ed\" at 1400,1560 end",
                                "y 1810",
                            }));
}

TEST_F(PrintLayout, EntryWithChildTitleTakesThreeLines) {
    addentry("Editor", 1, "/usr/bin/ed", "Save As");
    addentry("Shell", 250, "/bin/sh");
    printdatabase();
    EXPECT_EQ(entrycalls(), (QStringList{
                                "tab 5",
                                "bold 1",
                                "print \"Editor\" at 400,1360",
                                "print \"\" at 1000,1360 end",
                                "tab 10",
                                "print \"Save As\" at 900,1560",
                                "tab 100",
                                "x 8800",
                                "print \" 1 min \" at 8800,1560 end",
                                "tab 15",
                                "bold 0",
                                "print \"/usr/bin/ed\" at 1400,1760 end",
                                "y 2010",
                                "tab 5",
                                "bold 1",
                                "print \"Shell\" at 400,2010",
                                "tab 100",
                                "x 8200",
                                "print \"2 hrs  5mins \" at 8200,2010 end",
                                "tab 15",
                                "bold 0",
                                "print \"/bin/sh\" at 1400,2210 end",
                                "y 2460",
                            }));
}

TEST_F(PrintLayout, TimeMovesToTheNextLineWhenTheTitleReachesIt) {
    // The time "1 hr  5mins " starts at 8300; a title at column 5 ends at
    // 400 + 100 per character, and one blank must stay between the two.
    struct Case {
        int length;
        bool nextline;
    } cases[] = {
        {10, false}, {78, false}, // ends at 8200: a blank before the time
        {79, true},               // ends at 8300, where the time starts
        {95, true},               // up to column 100
        {96, true},               // beyond column 100: the tab itself moves on
        {300, true},
    };
    for (const Case& c : cases) {
        resetstate();
        printer = FakePrinter();
        addentry(QString(c.length, 'T'), 130, "/p");
        printdatabase();
        const QStringList calls = entrycalls();
        const QString time = calls.filter("1 hr  5mins ").value(0);
        EXPECT_EQ(time,
                  QString("print \"1 hr  5mins \" at 8300,%1 end").arg(c.nextline ? 1560 : 1360))
            << c.length;
        EXPECT_EQ(calls.filter("\"/p\"").value(0),
                  QString("print \"/p\" at 1400,%1 end").arg(c.nextline ? 1760 : 1560))
            << c.length;
    }
}

TEST_F(PrintLayout, QuestionComesFirstAndNoPrintsNothing) {
    addentry("Editor", 130);
    view.answers = {Answer::No};
    printcommand();
    ASSERT_EQ(view.boxes.size(), 1);
    EXPECT_EQ(view.boxes[0].text, "Print copy of your Zarn database?");
    EXPECT_EQ(view.boxes[0].title, "Zarn");
    EXPECT_EQ(view.boxes[0].buttons, Buttons::YesNo);
    EXPECT_EQ(view.boxes[0].icon, Icon::Question);
    EXPECT_TRUE(printer.calls.isEmpty());

    view.answers = {Answer::Yes};
    printcommand();
    EXPECT_EQ(printer.calls.last(), "enddoc");
    EXPECT_TRUE(printer.calls.contains("print \"Editor\" at 400,1360"));
    EXPECT_EQ(view.boxes.size(), 2);
}

TEST_F(PrintLayout, UserIsToldWhereThePdfIsOrWhyPrintingFailed) {
    struct Case {
        PrintResult result;
        QString text;
        Icon icon;
    } cases[] = {
        {{"/home/u/zarn-print-20261222-104500.pdf", {}},
         "No printer is installed; the printout was saved as\r\n"
         "/home/u/zarn-print-20261222-104500.pdf",
         Icon::Information},
        {{{}, "The printer \"desk\" did not take the printout:\r\nstopped"},
         "The printer \"desk\" did not take the printout:\r\nstopped",
         Icon::Exclamation},
    };
    addentry("Editor", 130);
    for (const Case& c : cases) {
        view.boxes.clear();
        printer.next = c.result;
        printdatabase();
        ASSERT_EQ(view.boxes.size(), 1);
        EXPECT_EQ(view.boxes[0].text, c.text);
        EXPECT_EQ(view.boxes[0].buttons, Buttons::Ok);
        EXPECT_EQ(view.boxes[0].icon, c.icon);
        EXPECT_EQ(tasks[1].tasktitle, "Editor");
        EXPECT_EQ(lastused, 1);
        EXPECT_FALSE(dbchanged);
    }
}

namespace {

// Notes the pointer while the document goes out, and can fail there.
class WatchingPrinter : public FakePrinter {
  public:
    bool fail = false;
    int shape = -1;
    PrintResult enddoc() override {
        shape = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1;
        if (fail) throw std::bad_alloc();
        return FakePrinter::enddoc();
    }
};

} // namespace

TEST_F(PrintLayout, HourglassShowsWhilePrintingAndGoesOnEveryWayOut) {
    WatchingPrinter watching;
    svc.printer = &watching;
    addentry("Editor", 130);
    printdatabase();
    EXPECT_EQ(watching.shape, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    watching.fail = true;
    EXPECT_THROW(printdatabase(), std::bad_alloc);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
