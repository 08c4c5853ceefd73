// The diagnostic state dump and the failure of the age key list that prints it.
#include "core/datefmt.h"
#include "core/taskdb.h"
#include "persistence/dumpstate.h"
#include "platform/printer.h"
#include "support/fixture.h"

#include <QFile>

class Dump : public ZarnTest {
  protected:
    void SetUp() override {
        ZarnTest::SetUp();
        svc.printer = &printer;
    }
    void TearDown() override {
        agekeyfailure = nullptr;
        ZarnTest::TearDown();
    }
    int dumpsprinted() const { return int(printer.calls.filter("enddoc").size()); }
    FakePrinter printer;
};

TEST_F(Dump, FortyFourLinesForAKnownState) {
    started = "22/12/26 08:00";
    ws = "Save As";
    pws = "Editor - notes.txt";
    exename = "/usr/bin/editor";
    wtl = 7;
    wh = 0x400001;
    pwtl = 18;
    pwh = 0;
    wtask = 4242;
    lastsave = 38700.25;
    ownerh1 = 77;
    logfile = "/home/u/zarn.log";
    fileopen = -1;
    tempfilename = "/home/u/.local/state/zarn/ZARab12cd";
    lfh = 3;
    lastused = 12;
    windir = "/home/u/.config/zarn";
    logfilepath = "/home/u/";
    autosavetime = 10;
    mintime = 5;
    daystokeep = 0;
    makebackup = -1;
    autosaved = true;
    soundon = 0;
    lastnewlog = 46013;
    newlogthistime = 0;
    work.tasknumber = -3;
    work.taskduration = 130;
    work.taskexe = "/usr/bin/ed";
    work.tasktitle = "ed";
    work.taskchild = "";
    work.taskstardate = "20261222";
    work.taskstartime = "10:45";
    work.startcode = "202612221045";
    exclusions[1] = "/usr/bin/xterm";
    exclusions[10] = "/opt/x";

    const QStringList expected = {
        "started : 22/12/26 08:00",
        "VarDumped at :22/12/26 10:45",
        "ws=Save As#",
        "pws=Editor - notes.txt#",
        "exename=/usr/bin/editor#",
        "wtl= 7#",
        "wh= 4194305#",
        "pwtl= 18#",
        "pwh= 0#",
        "wtask= 4242#",
        "lastsave= 38700.25#",
        "ownerh1= 77#",
        "logfile=/home/u/zarn.log#",
        "fileopen=-1#",
        "tempfilename=/home/u/.local/state/zarn/ZARab12cd#",
        "lfh= 3#",
        "lastused= 12#",
        "windir=/home/u/.config/zarn#",
        "logfilepath=/home/u/#",
        "autosavetime= 10#",
        "mintime= 5#",
        "daystokeep= 0#",
        "makebackup=-1#",
        "autosaved=-1#",
        "soundon= 0#",
        "lastnewlog= 46013#",
        "newlogthistime= 0#",
        "work tasknumber=-3#",
        "work taskduration= 130#",
        "work taskexe=/usr/bin/ed#",
        "work tasktitle=ed#",
        "work taskchild=#",
        "work taskstardate=20261222#",
        "work taskstartime=10:45#",
        "exclusion 1= /usr/bin/xterm#",
        "exclusion 2= #",
        "exclusion 3= #",
        "exclusion 4= #",
        "exclusion 5= #",
        "exclusion 6= #",
        "exclusion 7= #",
        "exclusion 8= #",
        "exclusion 9= #",
        "exclusion 10= /opt/x#",
    };
    EXPECT_EQ(dumplines(), expected);

    dumpstate();
    QStringList printed;
    for (qsizetype i = 0; i < expected.size(); ++i)
        printed << QString("print \"%1\" at 0,%2 end").arg(expected[i], QString::number(i * 200));
    EXPECT_EQ(printer.calls, printed + QStringList{"enddoc"});
    EXPECT_TRUE(view.boxes.isEmpty());
}

TEST_F(Dump, LastSaveCountsFromTheLastMidnight) {
    clock.current = QDateTime(clock.current.date(), QTime(23, 55));
    lastsave = secondsofday(clock.current);
    lastsavemono = clock.monotonic();
    const auto shown = [] { return dumplines().filter("lastsave=").value(0); };
    clock.advance(180);
    EXPECT_EQ(shown(), "lastsave= 86100#");
    clock.advance(420); // five past midnight
    EXPECT_EQ(shown(), "lastsave=-300#");
    clock.advance(86400);
    EXPECT_EQ(shown(), "lastsave=-300#") << "a day less, once";
}

TEST_F(Dump, TellsWhereThePdfIsAndWhyItFailed) {
    printer.next.pdf = "/home/u/zarn-print-20261222-104500.pdf";
    dumpstate();
    ASSERT_EQ(view.boxes.size(), 1);
    EXPECT_TRUE(view.boxes[0].text.endsWith("\r\n/home/u/zarn-print-20261222-104500.pdf"));
    printer.next = {{}, "The printout could not be saved as\r\n/x.pdf\r\n(error 61)."};
    dumpstate();
    ASSERT_EQ(view.boxes.size(), 2);
    EXPECT_EQ(view.boxes[1].text, printer.next.error);
    EXPECT_EQ(view.boxes[1].icon, Icon::Exclamation);
}

TEST_F(Dump, OutOfStringSpaceEndsTheProgramWithoutASave) {
    for (int i = 1; i <= 3; ++i)
        addentry("E" + QString::number(i), 4);
    tempfilename = path("ZARkeep01");
    writeall("ZARkeep01", "\"/p\",\"E1\",\"\",\"20261222\",\"10:45\",2\r\n");
    dbchanged = true;
    agekeyfailure = [](int entry) { return entry == 2 ? 14 : 0; };

    EXPECT_EQ(oldestentry(), 0);

    ASSERT_GE(view.boxes.size(), 1);
    EXPECT_EQ(view.boxes[0].text, "String problem again");
    EXPECT_EQ(view.boxes[0].title, "Zarn");
    EXPECT_EQ(view.boxes[0].buttons, Buttons::Ok);
    EXPECT_EQ(view.boxes[0].icon, Icon::None);
    EXPECT_EQ(dumpsprinted(), 1);
    EXPECT_TRUE(quitting);
    EXPECT_TRUE(view.ended);
    // No save: no log file, and the autosave file is as it was for the next start.
    EXPECT_FALSE(QFile::exists(path("zarn.log")));
    EXPECT_EQ(readall("ZARkeep01"), "\"/p\",\"E1\",\"\",\"20261222\",\"10:45\",2\r\n");
    EXPECT_TRUE(dbchanged);
}

TEST_F(Dump, AnotherFailureGoesOnWithTheNextKey) {
    for (int i = 1; i <= 4; ++i)
        addentry("E" + QString::number(i), 4);
    agekeyfailure = [](int entry) { return entry == 1 || entry == 3 ? 7 : 0; };

    EXPECT_EQ(oldestentry(), 2); // the oldest of the keys that did not fail

    EXPECT_EQ(view.boxes.size(), 2);
    EXPECT_EQ(dumpsprinted(), 2);
    EXPECT_FALSE(quitting);
    EXPECT_FALSE(view.ended);
}
