// The real printer with no printer installed: the printout becomes a PDF in
// the log directory, read back here word by word with its position.
#include "persistence/dumpstate.h"
#include "platform/printer.h"
#include "support/fixture.h"
#include "support/pdfwords.h"
#include "windows/printing.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>

#include <sys/stat.h>

namespace {

// No test may reach a printer of the machine: with the print server out of
// reach there is no default printer, and the printout goes to a PDF.
const bool noprinter = [] {
    // These are set during static initialisation, ahead of the tests, because CUPS reads its
    // settings from the environment. PRINTER and LPDEST can each name a default destination, so a
    // value inherited from the shell has to go as well.
    qputenv("CUPS_SERVER", "/nonexistent/zarn-test/cups.sock");
    qputenv("CUPS_SERVERROOT", "/nonexistent/zarn-test");
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    return true;
}();

} // namespace

class PrintPdf : public ZarnTest {
  protected:
    void SetUp() override {
        ZarnTest::SetUp();
        ASSERT_TRUE(noprinter);
        // Set after the base class's SetUp, so that nothing done there can replace it. The printer
        // is a member of the fixture and therefore lives as long as the test that prints through
        // it.
        svc.printer = &printer;
        // The printable area of the page the PDF is given, in points.
        area = QPrinter(QPrinter::HighResolution).pageLayout().paintRect(QPageLayout::Point);
    }
    // The one PDF in the log directory, read back.
    PdfText printed() {
        // Only the top level of the log directory is listed, and any second file fails the count.
        // A test that writes files of its own there must find its PDF itself, as the dump test
        // does. With no file at all an empty PdfText comes back, so pdfs[0] is not reached.
        const QStringList pdfs = QDir(dir.path()).entryList(QDir::Files);
        EXPECT_EQ(pdfs.size(), 1) << pdfs.join(" ").toStdString();
        if (pdfs.isEmpty()) return {};
        const QString file = path(pdfs[0]);
        // This is mode 0600: Qt reports the owner's rights and, separately, those of the user
        // running the test, who owns the file. A group or other bit would make the flags differ.
        EXPECT_EQ(QFile::permissions(file),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // value(0) yields an empty box when none was shown, so a missing message fails the
        // comparison instead of indexing past the end.
        EXPECT_EQ(view.boxes.value(0).text,
                  "No printer is installed; the printout was saved as\r\n" + file);
        PdfText text = readpdf(file);
        EXPECT_TRUE(text.ok) << text.error.toStdString();
        return text;
    }
    // Where every time text ends: 500 twips (25 points) before the right edge,
    // less the trailing blank that the minutes text ends with.
    void expecttimeend(const PdfWord& w) const {
        // With a right edge at 559 points the end must lie between 530 and 534.2: the 4 points
        // below leave room for the blank, the 0.2 above for rounding.
        EXPECT_LE(w.x1, area.right() - 25 + 0.2) << w.text.toStdString();
        EXPECT_GE(w.x1, area.right() - 25 - 4) << w.text.toStdString();
    }
    // Every word inside the printable area, none over another.
    void expectinside(const PdfText& text) const {
        EXPECT_EQ(text.overprinted(), QStringList()) << text.overprinted().join(", ").toStdString();
        for (const PdfWord& w : text.words) {
            EXPECT_GE(w.x0, area.left() - 0.5) << w.text.toStdString();
            EXPECT_LE(w.x1, area.right() + 0.5) << w.text.toStdString();
            EXPECT_GE(w.y0, area.top() - 0.5) << w.text.toStdString();
            EXPECT_LE(w.y1, area.bottom() + 0.5) << w.text.toStdString();
        }
    }

    // The path is looked up each time the printer calls this, not copied at construction, so a
    // test can point logfilepath elsewhere after SetUp and the next printout follows it.
    QtPrinter printer{[this] { return logfilepath; }};
    QRectF area;
};

TEST_F(PrintPdf, ReportLayoutOnThePage) {
    // The counts are half minutes, rounded up: 130 prints as 65 minutes (1 hr 5mins), 250 as 125
    // (2 hrs 5mins) and 7 as 4mins.
    addentry("Editor", 130, "/usr/bin/ed", "Save As");
    addentry("Shell", 250, "/bin/sh");
    addentry("Mail", 7, "/usr/bin/mail");
    printdatabase();
    // An override cursor is application-wide and stacked, so one left behind by printing would
    // stay on every window.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const PdfText text = printed();

    // Entries keep the order they were added in, not that of their times. Where there is a child
    // title, the time moves from the title's line to the child's, as with Save As.
    EXPECT_EQ(text.lines().join('\n'),
              QStringList({"Zarn Database", "Editor", "Save As 1 hr 5mins", "/usr/bin/ed",
                           "Shell 2 hrs 5mins", "/bin/sh", "Mail 4mins", "/usr/bin/mail"})
                  .join('\n'));
    ASSERT_EQ(text.find("Zarn").size(), 1);
    // The heading is two words in the PDF, so its middle is taken from the left edge of the first
    // and the right edge of the second.
    const double middle = (text.find("Zarn")[0].x0 + text.find("Database")[0].x1) / 2;
    EXPECT_NEAR(middle, area.center().x(), 1.0);

    // A time such as "1 hr 5mins" is read back as several words, and only the last one carries the
    // right edge. Two entries end in 5mins and one in 4mins, hence three.
    const QList<PdfWord> times = text.find("5mins") + text.find("4mins");
    ASSERT_EQ(times.size(), 3);
    for (const PdfWord& w : times) {
        expecttimeend(w);
        // The times differ in width, so equal right edges show that they are right-aligned and do
        // not merely start at a common column.
        EXPECT_NEAR(w.x1, times[0].x1, 0.2);
    }
    // Titles start near the left margin, with the program file indented below them by more than 20
    // points and the child title by more than 15.
    for (const auto& [title, exe] : {std::pair{"Editor", "/usr/bin/ed"}, {"Shell", "/bin/sh"}}) {
        EXPECT_GT(text.find(exe)[0].x0, text.find(title)[0].x0 + 20) << exe;
        EXPECT_LT(text.find(title)[0].x0, area.left() + 40) << title;
    }
    EXPECT_GT(text.find("Save")[0].x0, text.find("Editor")[0].x0 + 15);
    expectinside(text);
}

TEST_F(PrintPdf, AReportLikeTheDatabase) {
    Report r;
    // Equal ends of the range print as a single date in the heading line.
    r.from = r.to = QDate(2026, 12, 22);
    r.by = &bytask;
    r.rows.resize(2);
    r.rows[0].program = r.rows[1].program = "/usr/bin/editor";
    r.rows[0].title = "Notes";
    r.rows[0].seconds = 3000;
    r.rows[1].title = "Plan";
    r.rows[1].child = "Save As";
    r.rows[1].seconds = 900;
    // The total is filled in by hand and has to match the rows: 3000 + 900 = 3900 seconds, printed
    // as 1 hr 5 mins.
    r.total = 3900;
    r.skipped.damaged = 1;
    // Comes after the seconds are set and before printing. Both rows are whole minutes, 50 and 15,
    // so no rounding enters the expected text.
    shareminutes(r.rows);
    printreport(r);
    const PdfText text = printed();
    EXPECT_EQ(text.lines().join('\n'),
              QStringList({"Zarn Report", "2026-12-22, all machines, by task", "Notes 50 mins",
                           "/usr/bin/editor", "Plan", "Save As 15 mins", "/usr/bin/editor",
                           "Total 1 hr 5 mins", "Skipped: 1 damaged line."})
                  .join('\n'));
    // The report puts a blank before the unit, unlike the database printout with its "5mins", so
    // "mins" is a word of its own here. The two rows and the total give three.
    const QList<PdfWord> times = text.find("mins");
    ASSERT_EQ(times.size(), 3);
    for (const PdfWord& w : times)
        EXPECT_NEAR(w.x1, times[0].x1, 0.2);
    expectinside(text);
}

TEST_F(PrintPdf, FullDatabaseSpansPagesWithEveryEntryWhole) {
    for (int k = 1; k <= maxtasks; ++k) {
        // Padding to three digits keeps names the same length and distinct, such as Task001 and
        // Task010.
        const QString n = QString::number(k).rightJustified(3, '0');
        // Every third entry gets a child title and so takes an extra line. The mix of entry
        // heights makes the page breaks fall at differing places within the entries.
        addentry("Task" + n, int16_t(k), "/usr/bin/prog" + n, k % 3 ? QString() : "Dialog" + n);
    }
    printdatabase();
    const PdfText text = printed();

    // Three pages give at least two breaks to test. A count of exactly one for each text below
    // shows that no entry is lost at a break or printed again after it.
    EXPECT_GE(text.pages.size(), 3);
    for (int k = 1; k <= maxtasks; ++k) {
        const QString n = QString::number(k).rightJustified(3, '0');
        EXPECT_EQ(text.find("Task" + n).size(), 1) << k;
        EXPECT_EQ(text.find("/usr/bin/prog" + n).size(), 1) << k;
        if (k % 3 == 0) {
            EXPECT_EQ(text.find("Dialog" + n).size(), 1) << k;
        }
    }
    // A line the page could not hold whole would reach past the printable area.
    expectinside(text);
    for (const PdfWord& w : text.words)
        if (w.text.endsWith("mins") || w.text == "min") {
            expecttimeend(w);
        }
}

TEST_F(PrintPdf, LongAndStrangeTextsStayOnThePage) {
    QStringList words;
    // Forty numbered words are too long for one line, and the numbers reveal any word that is lost
    // or out of order.
    for (int i = 1; i <= 40; ++i)
        words << "word" + QString::number(i).rightJustified(2, '0');
    // These 305 characters contain no blank, so wrapping between words cannot make them fit.
    const QString path = "/opt/" + QString(300, 'x');
    // The hex escape stops at the "o", which is no hex digit, so the title holds character 1
    // followed by "one". A letter from a to f there would be swallowed by the escape. The tab,
    // that character and the line break must each come out as a blank.
    addentry(words.join(' ') + "\ttab\x01one\r\nnext", 130, path);
    printdatabase();
    const PdfText text = printed();

    expectinside(text);
    // The title wraps under its own start; the time follows it, clear of its text.
    const PdfWord* previous = nullptr;
    int titlelines = 0;
    for (const PdfWord& w : text.words) {
        // A word begins a line when its top differs from that of the word before by more than half
        // a point. This relies on the words coming in reading order.
        const bool startsline = !previous || qAbs(previous->y0 - w.y0) > 0.5;
        if (startsline && w.text.startsWith("word")) {
            ++titlelines;
            EXPECT_NEAR(w.x0, text.find("word01")[0].x0, 0.5) << w.text.toStdString();
        }
        previous = &w;
    }
    EXPECT_GE(titlelines, 2);
    const QStringList lines = text.lines();
    // Leaves out the heading and joins the wrapped lines with blanks, which undoes the wrapping.
    // Only the start is compared, because the time and the path follow the title.
    const QString all = lines.mid(1).join(' ');
    EXPECT_TRUE(all.startsWith(words.join(' ') + " tab one next")) << all.toStdString();
    ASSERT_EQ(text.find("5mins").size(), 1);
    const PdfWord time = text.find("5mins")[0];
    expecttimeend(time);
    // y grows down the page, so the time stands lower than the title's first line.
    EXPECT_GT(time.y0, text.find("word01")[0].y0);
    // The path breaks where it must and loses no character.
    QString printedpath;
    // Collects the pieces in order: the first starts with /opt/, the rest consist of x alone and
    // count only once the first was found. Joined without a separator they must equal the path, so
    // an added hyphen would show too.
    for (const PdfWord& w : text.words)
        if (w.text.startsWith("/opt/") || (w.text.startsWith('x') && !printedpath.isEmpty()))
            printedpath += w.text;
    EXPECT_EQ(printedpath, path);
}

TEST_F(PrintPdf, TextReadsBackLetterForLetter) {
    // Letter pairs that fonts join into one ligature glyph, which a copy out
    // of the PDF would give back as that one character.
    addentry("Office fluff: affine official", 130, "/usr/lib/firefox/firefox", "Dialog fit");
    addentry("shuffle", 7, "/opt/ffi/ffl/fj");
    printdatabase();
    EXPECT_EQ(
        printed().lines().join('\n'),
        QStringList({"Zarn Database", "Office fluff: affine official", "Dialog fit 1 hr 5mins",
                     "/usr/lib/firefox/firefox", "shuffle 4mins", "/opt/ffi/ffl/fj"})
            .join('\n'));
}

TEST_F(PrintPdf, DumpGoesToANewPdfBesideEarlierOnes) {
    // Earlier printouts under the names of this second and the next ones stay.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList earlier;
    // The names have a resolution of one second, and the clock may tick before dumpstate picks its
    // own. At 14:05:09 the files end in 140509, 140510 and 140511, so a start up to two seconds
    // late still meets a taken name.
    for (int s = 0; s < 3; ++s) {
        earlier << "zarn-print-" + now.addSecs(s).toString("yyyyMMdd-HHmmss") + ".pdf";
        writeall(earlier.last(), "earlier");
    }
    exclusions[1] = "/usr/bin/xterm";
    pws = "Editor";
    dumpstate();

    for (const QString& name : earlier)
        EXPECT_EQ(readall(name), "earlier") << name.toStdString();
    // Taking away the earlier names leaves the new PDF, whose name the test cannot foretell.
    // printed() would fail here on the count of files.
    QStringList pdfs = QDir(dir.path()).entryList(QDir::Files);
    for (const QString& name : earlier)
        pdfs.removeOne(name);
    ASSERT_EQ(pdfs.size(), 1) << pdfs.join(" ").toStdString();
    ASSERT_EQ(view.boxes.size(), 1);
    EXPECT_TRUE(view.boxes[0].text.endsWith(path(pdfs[0])));
    const PdfText text = readpdf(path(pdfs[0]));
    QStringList expected;
    // The PDF is read back as words joined by single blanks, so runs of blanks in the dump's lines
    // are reduced to one before comparing.
    for (const QString& line : dumplines())
        expected << line.simplified();
    EXPECT_EQ(text.lines().join('\n'), expected.join('\n'));
}

TEST_F(PrintPdf, UnwritablePdfDirectoryIsReported) {
    addentry("Editor", 130);
    writeall("file", "not a directory");
    // The first path has a directory that does not exist, the second uses a regular file as a
    // directory. Both give number 76, and only the system's text tells them apart.
    for (auto [where, reason] : {std::pair{path("missing/sub/"), "76: No such file or directory"},
                                 {path("file/"), "76: Not a directory"}}) {
        // Without this the second round would look at the first round's message in boxes[0].
        view.boxes.clear();
        logfilepath = where;
        printdatabase();
        ASSERT_EQ(view.boxes.size(), 1);
        // The time stamp in the name is not known to the test, so the message is checked from both
        // ends around it.
        EXPECT_TRUE(view.boxes[0].text.startsWith("The printout could not be saved as\r\n" + where +
                                                  "zarn-print-"))
            << view.boxes[0].text.toStdString();
        EXPECT_TRUE(view.boxes[0].text.endsWith(QString(".pdf\r\n(error ") + reason + ")."))
            << view.boxes[0].text.toStdString();
        EXPECT_EQ(view.boxes[0].icon, Icon::Exclamation);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // Neither attempt leaves a partial PDF behind, and the entry is still in the database
    // afterwards.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"file"});
    EXPECT_EQ(lastused, 1);
}

TEST_F(PrintPdf, LinkPlantedUnderThePrintoutsNameIsNotFollowed) {
    // Links under the names of this second and the next ones, in a folder all can write.
    const QString shared = path("shared");
    ASSERT_TRUE(QDir().mkdir(shared));
    // Mode 01777 is that of a shared temporary folder: all may write, and the sticky bit limits
    // who may delete. The mode given to mkdir is cut by the umask, which chmod is not.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    writeall("victim", "mine");
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = 0; s < 3; ++s)
        ASSERT_TRUE(QFile::link(path("victim"), shared + "/zarn-print-" +
                                                    now.addSecs(s).toString("yyyyMMdd-HHmmss") +
                                                    ".pdf"));
    logfilepath = shared + "/";
    addentry("Editor", 130);
    printdatabase();
    ASSERT_EQ(view.boxes.size(), 1);
    EXPECT_TRUE(view.boxes[0].text.startsWith("The printout could not be saved as\r\n" + shared +
                                              "/zarn-print-"));
    // A regular file under the name makes the printout take another name, as the dump test shows.
    // A link here ends it with an error instead.
    EXPECT_TRUE(view.boxes[0].text.endsWith(
        ".pdf\r\n(error 77: it is a symbolic link that is in a folder that others can write; "
        "Zarn follows only a link of your own in a folder that no one else can write)."))
        << view.boxes[0].text.toStdString();
    EXPECT_EQ(readall("victim"), "mine");
    EXPECT_EQ(QDir(shared).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size(), 3)
        << "no file beside the links";
}
