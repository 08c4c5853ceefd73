// The Reports window under the offscreen platform: opened from the File
// menu, the same totals as the report itself, its chart, export and print.
#include "core/commandline.h"
#include "core/report.h"
#include "core/sampling.h"
#include "core/taskdb.h"
#include "persistence/history.h"
#include "platform/desktop.h"
#include "support/formfixture.h"
#include "windows/chartcolours.h"
#include "windows/reportswindow.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTest>

namespace {

// One row of a machine's month file, ending in CRLF as a CSV line does. The fourth field is left
// empty, and the two clock times are fixed whatever the seconds, so a test's totals come from the
// seconds alone. The texts are quoted but not escaped: pass none with a quote in it.
QByteArray line(const char* day, const char* exe, const char* title, int seconds) {
    return QByteArray(day) + ",\"" + exe + "\",\"" + title + "\",\"\"," +
           QByteArray::number(seconds) + ",09:00:00,17:00:00\r\n";
}

} // namespace

// Two machines' files are on disk before a test opens the window: alpha, which is also this run's
// own host, and beta. Today holds 1800 and 1200 seconds of the editor and 600 of mail, so most
// tests start from 50 mins, 10 mins and a total of 1 hr. Change a number in SetUp and those texts
// change with it.
class ReportsWindowTest : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        historyhost = "alpha";
        autosavetime = 60;
        // The fake clock's today is 2026-12-22, a Tuesday.
        put("alpha", line("2026-12-21", "/usr/bin/editor", "Notes", 3600) +
                         line("2026-12-22", "/usr/bin/editor", "Notes", 1800) +
                         line("2026-12-22", "/usr/bin/mail", "Inbox", 600));
        // Beta alone has time on the 20th, and shares the editor's Notes with alpha on the 22nd,
        // so a report over all machines has to merge the two into one row.
        put("beta", line("2026-12-22", "/usr/bin/editor", "Notes", 1200) +
                        line("2026-12-20", "/usr/bin/browser", "News", 5400));
    }
    // The window is one shared instance, so it goes after each test, and before the form and
    // folders it was opened on; otherwise the next test would meet its ranges and filters.
    void TearDown() override {
        delete ReportsWindow::instance();
        FormTest::TearDown();
    }
    // Replaces the host's whole file rather than adding to it: a second put() for the same host
    // drops the first one's lines. The file name is fixed to December 2026, so the lines' dates
    // belong in that month. The file is closed on return, so a report made next reads all of it.
    void put(const QString& host, const QByteArray& lines) const {
        QDir().mkpath(path("history/" + host));
        QFile f(path("history/" + host + "/2026-12.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(historyheading + lines);
    }
    // Four ticks of the editor's Notes, credited to this machine's journal.
    void notesticks() {
        windows.set("Notes", "/usr/bin/editor");
        // Each tick stands for 30 seconds, four of them for the 2 mins the tests expect. The clock
        // also moves on after the last tick, so on return that tick is 30 seconds old.
        for (int i = 0; i < 4; ++i) {
            takesample();
            clock.advance(30);
        }
    }
    // Matched by its text with the mnemonic's ampersand, so a new wording in the menu gives null
    // here.
    QAction* reportsaction() const {
        for (QAction* a : form->mFile->actions())
            if (a->text() == "Rep&orts...") return a;
        return nullptr;
    }
    // Goes through the menu as a user would, and needs the action to be there. Asked twice in a
    // test, it gives the same window.
    ReportsWindow* open() {
        reportsaction()->trigger();
        return ReportsWindow::instance();
    }
    // The table as it shows: a line a row, its cells between bars.
    static QStringList shown(ReportsWindow* w) {
        // Read from the model and not from the view, so rows scrolled out of sight count too. The
        // form is that of reportcells() joined with bars, which lets a test compare the two
        // directly.
        QStringList out;
        const QAbstractItemModel* m = w->table->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            out << cells.join('|');
        }
        return out;
    }
};

TEST_F(ReportsWindowTest, TheFileMenuOpensItWithCtrlR) {
    QAction* a = reportsaction();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shortcut(), QKeySequence("Ctrl+R"));
    ReportsWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Zarn Reports");
    EXPECT_EQ(w->cRange->currentText(), "Today");
    EXPECT_EQ(w->tFrom->date(), QDate(2026, 12, 22));
    // The two dates can be edited only in the last choice of the range list, index 6; the ranges
    // before it set them by themselves.
    EXPECT_FALSE(w->tFrom->isEnabled());
    // The editor's row is 1800 seconds of alpha and 1200 of beta: 3000, or 50 mins.
    EXPECT_EQ(shown(w), (QStringList{"/usr/bin/editor|50 mins", "/usr/bin/mail|10 mins"}));
    EXPECT_EQ(w->ttotal->text(), "Total: 1 hr");
    EXPECT_EQ(w->tfooter->text(), "");
    // Asked again, the same window comes back; Escape closes it.
    EXPECT_EQ(open(), w);
    w->activateWindow();
    // Qt gives shortcuts and keyboard focus to the active window, so the key has to wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

// Opened after ticks not saved yet, it saves nothing; it offers every machine.
TEST_F(ReportsWindowTest, ItSavesNothingAndOffersEveryMachine) {
    notesticks();
    // Without unsaved changes at this point the check after opening would prove nothing.
    ASSERT_TRUE(dbchanged);
    ReportsWindow* w = open();
    EXPECT_TRUE(dbchanged) << "the log is not saved by it";
    // The beta machine is one of the choices; picked, it is shown alone.
    ASSERT_EQ(w->cMachine->count(), 3);
    EXPECT_EQ(w->cMachine->itemText(2), "beta");
    w->cMachine->setCurrentIndex(2);
    // Only beta's 1200 seconds of today: alpha's are filtered out, and beta's own News is of the
    // 20th, outside the range.
    EXPECT_EQ(shown(w), QStringList{"/usr/bin/editor|20 mins"});
}

// The list of groupings is the table's, in its order.
TEST_F(ReportsWindowTest, TheSameTotalsAsTheReportForEveryRangeAndGrouping) {
    ReportsWindow* w = open();
    const std::vector<const Grouping*>& table = reportgroupings();
    ASSERT_EQ(w->cGroup->count(), int(table.size()));
    // The six ranges that set their own dates; index 6, with dates typed in, is tried after the
    // loop.
    for (int range = 0; range < 6; ++range) {
        for (int by = 0; by < w->cGroup->count(); ++by) {
            w->cRange->setCurrentIndex(range);
            w->cGroup->setCurrentIndex(by);
            const Grouping& g = *table[size_t(by)];
            SCOPED_TRACE(w->cRange->currentText().toStdString() + " " + g.name.toStdString());
            EXPECT_EQ(w->cGroup->currentText(), g.label);
            // The address is compared, not the contents: the report points at the table's own
            // entry.
            EXPECT_EQ(w->report().by, &g);
            // The dates are taken from the window's own fields, so this loop checks the totals for
            // whatever days a range chose, not that it chose the right ones.
            const Report r = makereport({path("history/"), {}, {}}, {w->tFrom->date(), w->tTo->date()}, g, {},
                                        QDate(2026, 12, 22));
            QStringList expected;
            for (const ReportRow& row : r.rows)
                expected << reportcells(row, g).join('|');
            EXPECT_EQ(shown(w), expected);
            EXPECT_EQ(w->ttotal->text(), "Total: " + durationtext(r.total));
        }
    }
    w->cRange->setCurrentIndex(6);
    EXPECT_TRUE(w->tFrom->isEnabled());
    // Both ends count: the 20th has beta's 5400 seconds, the 21st alpha's 3600, and the 22nd is
    // left out.
    w->tFrom->setDate(QDate(2026, 12, 20));
    w->tTo->setDate(QDate(2026, 12, 21));
    w->cGroup->setCurrentIndex(w->cGroup->findText("Day"));
    EXPECT_EQ(shown(w), (QStringList{"2026-12-20|1 hr 30 mins", "2026-12-21|1 hr"}));
}

// A grouping of the test's own, by the program's file name whatever its
// folder: one row added to the table, and the window lists it, --by takes
// it, and every form of the report has it.
TEST_F(ReportsWindowTest, AGroupingAddedToTheTableIsListedAndReported) {
    // Static because the table and the window's report keep pointers to it, and the window is
    // deleted only in TearDown, after this function has returned.
    static const Grouping byfile{
        .name = "file",
        .label = "Program file",
        .columns = {"File"},
        .key =
            [](std::string& key, const KeyedSpan& l) {
                // For "/opt/bin/editor" the last slash is at 8, so the name starts at 9. With no
                // slash lastIndexOf gives -1, the slice starts at 0 and the whole text is the key.
                const QByteArrayView file = l.span.program.sliced(l.span.program.lastIndexOf('/') + 1);
                key.assign(file.data(), size_t(file.size()));
            },
        .namerow = [](ReportRow& row, std::string_view key,
                      const RowNames&) { row.program = QString::fromUtf8(key); },
        .cells = [](const ReportRow& row) { return QStringList{row.program}; },
    };
    reportgroupings().push_back(&byfile);
    // The table is shared by the whole test program, so the row is taken out even when an ASSERT
    // leaves early. pop_back takes whatever is last: push nothing after it in this test.
    const auto added = qScopeGuard([] { reportgroupings().pop_back(); });
    put("gamma", line("2026-12-22", "/opt/bin/editor", "Notes", 300));
    ReportsWindow* w = open();
    // A name not found gives -1, which no filled list has as its last index, so this checks both
    // that it is listed and that it comes last.
    ASSERT_EQ(w->cGroup->findText("Program file"), w->cGroup->count() - 1);
    w->cGroup->setCurrentIndex(w->cGroup->count() - 1);
    EXPECT_EQ(w->table->model()->headerData(0, Qt::Horizontal).toString(), "File");
    // The two editors in different folders fall together: 3000 and 300 seconds are 3300, or 55
    // mins. With mail's 600 the total is 3900, the 1 hr 5 mins below.
    EXPECT_EQ(shown(w), (QStringList{"editor|55 mins", "mail|10 mins"}));
    EXPECT_EQ(reporttext(w->report()), "Zarn report: 2026-12-22, all machines, by file\n"
                                       "\n"
                                       "File           Time\n"
                                       "editor      55 mins\n"
                                       "mail        10 mins\n"
                                       "Total   1 hr 5 mins\n");
    // The CSV heading and the JSON keys use the grouping's name, "file", while the table on screen
    // uses its column title, "File".
    EXPECT_EQ(reportcsv(w->report()),
              "file,seconds,time\r\n\"editor\",3300,\"55 mins\"\r\n\"mail\",600,\"10 mins\"\r\n");
    const QJsonDocument json = QJsonDocument::fromJson(reportjson(w->report()));
    EXPECT_EQ(json["by"].toString(), "file");
    EXPECT_EQ(json["rows"][1]["file"].toString(), "mail");
    w->bPrint->click();
    // filter() keeps the calls that contain the text, so a size of 1 says the row was printed, and
    // once only.
    EXPECT_EQ(fakeprinter.calls.filter("print \"editor\" at ").size(), 1)
        << fakeprinter.calls.join('\n').toStdString();
    EXPECT_EQ(groupingnamed("file"), &byfile);
    EXPECT_TRUE(helptext().contains("[--by program|task|day|span|project|tag|file]\n"));
    EXPECT_TRUE(helptext().contains(
        "  --by KIND         group by program (default), task, day, span, project, tag or file\n"));
}

// As the command line: a "to" before "from" is refused, not turned round.
TEST_F(ReportsWindowTest, AToDateBeforeTheFromDateIsRefused) {
    ReportsWindow* w = open();
    w->cRange->setCurrentIndex(6);
    w->tFrom->setDate(QDate(2026, 12, 22));
    w->tTo->setDate(QDate(2026, 12, 20));
    EXPECT_EQ(shown(w), QStringList());
    EXPECT_TRUE(w->report().perday.empty()) << "no chart either";
    // Nor a "No time recorded" of days it did not read.
    const QImage blank = w->chart->grab().toImage();
    const QRect plot = w->chart->plotrect();
    // Counts dark pixels, as text would leave; lighter lines of the plot do not count. QRect's
    // right() and bottom() are the last pixels inside, hence the <= in both loops.
    int ink = 0;
    for (int x = plot.left(); x <= plot.right(); ++x)
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            ink += blank.pixelColor(x, y).lightness() < 100;
    EXPECT_EQ(ink, 0);
    EXPECT_EQ(w->ttotal->text(), "");
    EXPECT_EQ(w->tfooter->text(),
              "The \"from\" date 2026-12-22 is after the \"to\" date 2026-12-20: no report.");
    EXPECT_FALSE(w->bExport->isEnabled());
    EXPECT_FALSE(w->bPrint->isEnabled());
    // The same day at both ends is a valid range of one day, and brings everything back without
    // reopening the window.
    w->tTo->setDate(QDate(2026, 12, 22));
    EXPECT_EQ(shown(w), (QStringList{"/usr/bin/editor|50 mins", "/usr/bin/mail|10 mins"}));
    EXPECT_TRUE(w->tfooter->isHidden());
    EXPECT_TRUE(w->bExport->isEnabled());
    EXPECT_TRUE(w->bPrint->isEnabled());
}

// Open, it follows the history at each line the journal gets, a credit or a
// take-back, without a refresh: this machine's ticks, and another machine's
// time put meanwhile.
TEST_F(ReportsWindowTest, ItFollowsTheTimeAsItIsCredited) {
    ReportsWindow* w = open();
    const QStringList before = shown(w);
    put("gamma", line("2026-12-22", "/usr/bin/tool", "T", 600));
    // Gives a refresh the chance to run if the new file had set one off; the table staying as it
    // was shows that a file alone does not.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(w), before) << "nothing happened yet";
    notesticks();
    QCoreApplication::processEvents();
    // The 50 mins on file and the 2 mins of the four ticks. The refresh they cause reads the other
    // machines again too, which is how gamma's tool comes in.
    EXPECT_TRUE(shown(w).contains("/usr/bin/editor|52 mins")) << shown(w).join(' ').toStdString();
    EXPECT_TRUE(shown(w).contains("/usr/bin/tool|10 mins")) << shown(w).join(' ').toStdString();
    // This replaces gamma's 600 seconds, so the tool should show 20 mins, not 30. It serves as the
    // sign that the take-back alone caused a refresh.
    put("gamma", line("2026-12-22", "/usr/bin/tool", "T", 1200));
    trialcredits.push_back({"Notes", "", clock.monotonic(), clock.now(), "/usr/bin/editor"});
    takeback(trialcredits.back());
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown(w).contains("/usr/bin/tool|20 mins")) << shown(w).join(' ').toStdString();
    // Where the user reads stays in place.
    QByteArray many;
    // Sixty programs make more rows than the table has room for. They replace gamma's tool, and as
    // put() causes no refresh, the test asks for one.
    for (int p = 0; p < 60; ++p)
        many += line("2026-12-22", qPrintable("/usr/bin/p" + QString::number(p)), "T", 60);
    put("gamma", many);
    w->refresh();
    QScrollBar* bar = w->table->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    // At 0 there would be no position to lose, and the last check would pass for nothing.
    ASSERT_GT(scrolled, 0);
    // The tick adds to the editor's row, which is there already, so the number of rows and the
    // scroll range stay the same across the refresh.
    takesample();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), scrolled);
}

// A history folder set in zarn.ini that is not there (a synced folder not
// mounted): the window says so, shows this machine's local journal, and no
// box holds the ticks.
TEST_F(ReportsWindowTest, AHistoryFolderNotThereIsSaidAndThisRunStillShown) {
    // Set before the ticks, so they too are credited while the folder is missing.
    historyfoldersetting = path("Sync/zarn");
    notesticks();
    ReportsWindow* w = open();
    EXPECT_TRUE(boxes.isEmpty());
    // The ticks' 120 seconds only: the files put() wrote are in the other folder, which is not
    // read now.
    EXPECT_EQ(shown(w), QStringList{"/usr/bin/editor|2 mins"});
    EXPECT_EQ(w->tfooter->text(), "The history folder " + path("Sync/zarn/") +
                                      " ([history] folder in zarn.ini) is not there: the report "
                                      "holds only this machine's own journal.");
    // Not even the parent folder is made, neither by the ticks nor by the report.
    EXPECT_FALSE(QFileInfo::exists(path("Sync")));
}

TEST_F(ReportsWindowTest, TheFooterTellsOfLinesSkipped) {
    // One good line, one whose quote is never closed, and one dated three days after the fake
    // today: the last two are counted apart in the footer.
    put("beta", line("2026-12-22", "/usr/bin/editor", "Notes", 1200) + "2026-12-22,\"torn\r\n" +
                    line("2026-12-25", "/usr/bin/editor", "Ahead", 60));
    ReportsWindow* w = open();
    EXPECT_EQ(w->tfooter->text(), "Skipped: 1 damaged line, 1 line dated after today.");
    // The footer can hold a folder's path from zarn.ini, and as plain text it shows any markup
    // characters in it as they are.
    EXPECT_EQ(w->tfooter->textFormat(), Qt::PlainText);
}

// A picture of the chart: bars where the days have time, stacked in the
// programs' colours, and nothing where they have none.
TEST_F(ReportsWindowTest, TheChartHasBarsWhereThereIsTime) {
    ReportsWindow* w = open();
    w->cRange->setCurrentIndex(2); // this week, Monday 21 to Sunday 27
    w->resize(900, 700);
    const QImage picture = w->chart->grab().toImage();
    ReportChart* chart = w->chart;
    // A name's place in this list is its index for colour(): 0 is the editor, 1 is mail.
    EXPECT_EQ(w->report().chartnames, (QStringList{"/usr/bin/editor", "/usr/bin/mail"}));
    const QRect monday = chart->barrect(0), tuesday = chart->barrect(1);
    ASSERT_FALSE(monday.isEmpty());
    ASSERT_FALSE(tuesday.isEmpty());
    // Monday is alpha's 3600 seconds; Tuesday is 1800, 1200 and 600, also 3600.
    EXPECT_EQ(monday.height(), tuesday.height()) << "an hour each";
    const QColor editor = chart->colour(0), mail = chart->colour(1);
    EXPECT_EQ(picture.pixelColor(monday.center()), editor);
    // Tuesday: 50 minutes of the editor at the bottom, 10 of mail above.
    EXPECT_EQ(picture.pixelColor(tuesday.center().x(), tuesday.bottom() - 2), editor);
    // Mail is a sixth of the bar, so the probe stays one pixel below the top.
    EXPECT_EQ(picture.pixelColor(tuesday.center().x(), tuesday.top() + 1), mail);
    const QRect plot = chart->plotrect();
    const int slot = plot.width() / 7;
    for (int day = 2; day < 7; ++day) {
        EXPECT_TRUE(chart->barrect(day).isEmpty());
        const int x = plot.left() + day * slot + slot / 2;
        // Every seventh pixel of the lower half, where a bar would stand, stopping short of the
        // plot's bottom edge.
        for (int y = plot.top() + plot.height() / 2; y < plot.bottom() - 1; y += 7)
            EXPECT_EQ(picture.pixelColor(x, y), QColor(Qt::white)) << day << " " << y;
    }
}

// Each label of the chart has room for all of its text, and where a long
// range leaves days without a label, each label names its month.
TEST_F(ReportsWindowTest, TheChartsLabelsAreWholeAndSayTheMonth) {
    // The longest day is now two hours, which is what takes the scale up to 120 min.
    put("gamma", line("2026-12-19", "/usr/bin/editor", "Notes", 7200));
    ReportsWindow* w = open();
    w->resize(900, 700);
    w->cRange->setCurrentIndex(6);
    const auto check = [w](const std::vector<ReportChart::Label>& labels) {
        const QImage picture = w->chart->grab().toImage();
        const QFontMetrics fm = w->chart->fontMetrics();
        QStringList texts;
        // Starts as a null rectangle, which intersects nothing, so the first label passes. Each
        // label is compared only with the one before it, so they must come in order along their
        // axis.
        QRect before;
        for (const ReportChart::Label& l : labels) {
            SCOPED_TRACE(l.text.toStdString());
            texts << l.text;
            EXPECT_GE(l.rect.width(), fm.horizontalAdvance(l.text));
            EXPECT_TRUE(w->chart->rect().contains(l.rect));
            EXPECT_FALSE(l.rect.intersects(w->chart->plotrect()));
            EXPECT_FALSE(l.rect.intersects(before));
            before = l.rect;
            bool ink = false; // drawn where the label says
            // Both loops test ink, so the first dark pixel ends the search.
            for (int x = l.rect.left(); x <= l.rect.right() && !ink; ++x)
                for (int y = l.rect.top(); y <= l.rect.bottom() && !ink; ++y)
                    ink = picture.pixelColor(x, y).lightness() < 100;
            EXPECT_TRUE(ink);
        }
        return texts;
    };
    w->tFrom->setDate(QDate(2026, 12, 19));
    w->tTo->setDate(QDate(2026, 12, 22));
    EXPECT_EQ(check(w->chart->scalelabels()),
              (QStringList{"0", "30 min", "60 min", "90 min", "120 min"}));
    EXPECT_EQ(check(w->chart->daylabels()), (QStringList{"Dec 19", "20", "21", "22"}));
    // From 1 January to 22 December is 356 days, too many for a label each.
    w->tFrom->setDate(QDate(2026, 1, 1));
    const QStringList days = check(w->chart->daylabels());
    EXPECT_GT(days.size(), 6);
    QSet<QString> months;
    for (const QString& d : days) {
        EXPECT_TRUE(QRegularExpression("^[A-Z][a-z]{2} [0-9]{1,2}$").match(d).hasMatch())
            << d.toStdString();
        months << d.left(3);
    }
    // Six different months among the labels show that they are spread over the range and not
    // bunched at one end.
    EXPECT_GE(months.size(), 6) << days.join(' ').toStdString();
}

TEST_F(ReportsWindowTest, ExportWritesCsvOrJsonWhereTheDialogSays) {
    ReportsWindow* w = open();
    // The name's ending decides, in either case of letters: "out.JSON" is JSON although the CSV
    // filter was chosen. A name without an ending gets the filter's, as "plain" becomes
    // "plain.json".
    const struct {
        QString chosen, filter, written;
        bool json;
    } cases[] = {
        {path("out.csv"), "JSON files (*.json)", path("out.csv"), false},
        {path("out.JSON"), "CSV files (*.csv)", path("out.JSON"), true},
        {path("plain"), "JSON files (*.json)", path("plain.json"), true},
        {path("other"), "CSV files (*.csv)", path("other.csv"), false},
    };
    for (const auto& c : cases) {
        // Takes the place of the file dialog: the path is the return value, the filter chosen goes
        // back through the reference.
        w->askexportpath = [&c](QString& filter) {
            filter = c.filter;
            return c.chosen;
        };
        w->exportcommand();
        EXPECT_EQ(readall(QFileInfo(c.written).fileName()),
                  c.json ? reportjson(w->report()) : reportcsv(w->report()));
        // For the owner alone. Qt reports the current user's rights beside the owner's, so both
        // pairs are expected.
        EXPECT_EQ(QFile::permissions(c.written),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    // An empty path means the dialog was cancelled.
    w->askexportpath = [](QString&) { return QString(); };
    w->exportcommand();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << "cancelled";
    w->askexportpath = [this](QString&) { return path("missing/out.csv"); };
    w->exportcommand();
    // Exactly one box, so neither the four exports nor the cancelled one showed any.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "Zarn could not write the report " + path("missing/out.csv") +
                                 ": No such file or directory.");
}

// The spans of the range as a timesheet, in each form: the filter chosen
// says which, unless the name ends as another does.
TEST_F(ReportsWindowTest, ExportWritesTheRangesSpansInEachForm) {
    notesticks();
    ReportsWindow* w = open();
    const auto seconds = [](const QByteArray& json) {
        qint64 sum = 0;
        for (const QJsonValue v : QJsonDocument::fromJson(json).array()) sum += v["seconds"].toInteger();
        return sum;
    };
    // Several forms share the ending .json, so for "s.json" the filter still tells which one is
    // meant; .ics belongs to one form and overrides the CSV filter.
    const struct {
        QString chosen, filter, written, holds;
    } cases[] = {
        {path("t.ics"), "CSV files (*.csv)", path("t.ics"), "SUMMARY:Notes\r\n"},
        {path("t"), "Timewarrior JSON (*.json)", path("t.json"), "\"tags\":[\"Notes\"]"},
        {path("s"), "Spans as CSV (*.csv)", path("s.csv"), ",120,\"alpha\",\"/usr/bin/editor\",\"Notes\","},
        {path("s.json"), "Spans as JSON (*.json)", path("s.json"), "\"main title\": \"Notes\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        w->askexportpath = [&c](QString& filter) {
            filter = c.filter;
            return c.chosen;
        };
        w->exportcommand();
        const QByteArray written = readall(QFileInfo(c.written).fileName());
        EXPECT_TRUE(written.contains(c.holds.toUtf8())) << written.toStdString();
        EXPECT_EQ(QFile::permissions(c.written),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
    // The day totals from put() add nothing here, though the report counts them: only the time
    // ticked in this run is a span.
    EXPECT_EQ(seconds(readall("s.json")), 120) << "the four ticks, one span";
    EXPECT_TRUE(boxes.isEmpty());
    // The filter's ending is added before the write is tried, so the box names "out.ics".
    w->askexportpath = [this](QString& filter) {
        filter = "iCalendar events (*.ics)";
        return path("missing/out");
    };
    w->exportcommand();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "Zarn could not write the report " + path("missing/out.ics") +
                                 ": No such file or directory.");
}

TEST_F(ReportsWindowTest, PrintGoesToThePrinterAsTheDatabaseDoes) {
    ReportsWindow* w = open();
    // By task, so that the titles are printed beside the programs.
    w->cGroup->setCurrentIndex(w->cGroup->findText("Task"));
    w->bPrint->click();
    const QString printed = fakeprinter.calls.join('\n');
    EXPECT_TRUE(printed.contains("Zarn Report")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("2026-12-22, all machines, by task"));
    EXPECT_TRUE(printed.contains("Notes"));
    EXPECT_TRUE(printed.contains("/usr/bin/mail"));
    EXPECT_TRUE(printed.contains("Total"));
    EXPECT_TRUE(printed.contains(durationtext(3600)));
    EXPECT_TRUE(boxes.isEmpty());
}

// The timeline on the real journal: this run's ticks are a span; marked not
// work through the window, the report loses them, and the undo brings them back.
TEST_F(ReportsWindowTest, ATimelineCorrectionChangesTheReportAndIsUndone) {
    notesticks();
    ReportsWindow* w = open();
    // 3600 seconds on file and the ticks' 120.
    EXPECT_EQ(w->ttotal->text(), "Total: 1 hr 2 mins");
    w->tabs->setCurrentWidget(w->timeline);
    Timeline* timeline = w->timeline->findChild<Timeline*>("Timeline");
    ASSERT_NE(timeline, nullptr);
    // The last tick was 30 seconds ago, and the 120 seconds credited reach back from it, so the
    // span begins 150 seconds before now.
    const int row = w->timeline->model.rowof("alpha", clock.now().addSecs(-120 - 30));
    ASSERT_GE(row, 0) << "this run's span is on the timeline";
    // The click selects the span that the button on the next line then corrects.
    QTest::mouseClick(timeline, Qt::LeftButton, {}, timeline->barrect(row).center());
    w->timeline->bNotWork->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->ttotal->text(), "Total: 1 hr");
    ASSERT_TRUE(w->timeline->bUndo->isEnabled());
    w->timeline->bUndo->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->ttotal->text(), "Total: 1 hr 2 mins");
    // There was one correction, so nothing is left to undo.
    EXPECT_FALSE(w->timeline->bUndo->isEnabled());
}

// Grouped by project, the chart stacks projects; the timeline's bars keep
// their programs' colours, each program its own.
TEST_F(ReportsWindowTest, TheTimelineColoursProgramsWhateverTheChartStacks) {
    windows.set("Notes", "/usr/bin/editor");
    takesample();
    clock.advance(60);
    windows.set("Inbox", "/usr/bin/mail");
    takesample();
    clock.advance(60);
    ReportsWindow* w = open();
    w->cGroup->setCurrentIndex(w->cGroup->findText("Project"));
    // The test rests on this: the chart must be stacking projects for its colours to differ in
    // meaning from the timeline's.
    ASSERT_TRUE(w->report().by->chartprojects);
    w->tabs->setCurrentWidget(w->timeline);
    const TimelineModel& m = w->timeline->model;
    ASSERT_EQ(m.rowCount(), 2);
    // No rules are written here, so both spans have the same project; coloured as the chart is,
    // they would look alike.
    EXPECT_NE(m.colour(0), m.colour(1));
    EXPECT_NE(m.colour(0), chartcolour(-1)) << "not the grey of the rest";
}

// A project's row opens its tasks; the button beside the total shows all again.
TEST_F(ReportsWindowTest, AProjectsRowOpensItsTasks) {
    ReportsWindow* w = open();
    w->cGroup->setCurrentIndex(w->cGroup->findText("Project"));
    ASSERT_EQ(shown(w), QStringList{"Uncategorised|1 hr"});
    EXPECT_FALSE(w->bAllProjects->isVisible());
    w->table->setFocus();
    // Return opens the current row, so one has to be current, and the table has to have the focus.
    w->table->setCurrentIndex(w->table->model()->index(0, 0));
    QTest::keyClick(w->table, Qt::Key_Return);
    EXPECT_EQ(w->cGroup->currentText(), "Task");
    EXPECT_EQ(w->report().project, "Uncategorised");
    // Notes of alpha and beta is one task, Inbox the other.
    EXPECT_EQ(w->report().rows.size(), 2u);
    ASSERT_TRUE(w->bAllProjects->isVisible());
    w->bAllProjects->click();
    EXPECT_TRUE(w->report().project.isEmpty());
    EXPECT_FALSE(w->bAllProjects->isVisible());
}
