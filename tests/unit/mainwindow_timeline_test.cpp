// The Reports window's timeline under the offscreen platform: lanes of two
// machines, the list in step with the bars, each correction made through
// its real dialog, the keyboard's way in.
#include "core/report.h"
#include "persistence/history.h"
#include "support/formfixture.h"
#include "windows/chartcolours.h"
#include "windows/correctiondialogs.h"
#include "windows/reportswindow.h"
#include "windows/timeline.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

QDateTime at(int day, int h, int m) {
    return QDateTime(QDate(2026, 12, day), QTime(h, m));
}

Span span(const char* host, QDateTime start, qint64 seconds, const char* program, const char* title,
          const char* child = "") {
    Span s;
    s.host = host;
    s.start = start;
    s.seconds = seconds;
    s.program = program;
    s.title = title;
    s.child = child;
    return s;
}

// The fake clock's today, 2026-12-22: alpha's morning with a stretch
// away, beta's beside it, and a span of beta's that began the evening before.
DaySpans fixture() {
    DaySpans d;
    d.spans = {span("alpha", at(22, 9, 0), 1800, "/usr/bin/editor", "Notes"),
               span("alpha", at(22, 9, 30), 600, "/usr/bin/mail", "Inbox", "Reply"),
               span("beta", at(22, 9, 10), 2400, "/usr/bin/browser", "News"),
               span("beta", at(21, 23, 50), 1200, "/usr/bin/browser", "Late")};
    d.away = {{"alpha", at(22, 10, 0), 900, "screen locked"}};
    return d;
}

} // namespace

class TimelineTest : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        historyhost = "alpha";
        // The chart's programs, so the timeline's colours are the chart's.
        QDir().mkpath(path("history/alpha"));
        QFile f(path("history/alpha/2026-12.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(historyheading +
                "2026-12-22,\"/usr/bin/editor\",\"Notes\",\"\",1800,09:00:00,09:30:00\r\n"
                "2026-12-22,\"/usr/bin/mail\",\"Inbox\",\"\",600,09:30:00,09:40:00\r\n");
        f.close();
        QDir().mkpath(path("history/beta")); // a machine to choose
        ReportsWindow::setjournal(
            [this](QDate from, QDate to) {
                asked.push_back({from, to});
                DaySpans d = journal;
                std::erase_if(d.spans, [&](const Span& s) {
                    return s.start.date() < from || s.start.date() > to;
                });
                return d;
            },
            [this](const Correction& c) { made.push_back(c); });
        ReportsWindow::openreports();
        w = ReportsWindow::instance();
        w->tabs->setCurrentWidget(w->timeline);
        view = w->findChild<TimelineView*>("TimelineView");
        ASSERT_NE(view, nullptr);
        timeline = view->findChild<Timeline*>("Timeline");
        list = view->findChild<QTableView*>("SpanList");
    }
    void TearDown() override {
        ReportsWindow::setjournal({}, {});
        delete w;
        FormTest::TearDown();
    }
    int row(const char* host, const QDateTime& start) const {
        return view->model.rowof(host, start);
    }
    QStringList selected() const {
        QStringList out;
        for (int r = 0; r < view->model.rowCount(); ++r)
            if (view->selection.isRowSelected(r))
                out << view->model.host(r) + " " + view->model.start(r).toString("HH:mm");
        return out;
    }
    void click(int r, Qt::KeyboardModifiers mods = {}) const {
        QTest::mouseClick(timeline, Qt::LeftButton, mods, timeline->barrect(r).center());
    }
    // The open one: one closed before may wait for its deletion.
    template <typename D> D* dialog(const char* name) const {
        for (D* d : view->findChildren<D*>(name))
            if (d->isVisible()) return d;
        ADD_FAILURE() << "no " << name << " open";
        return nullptr;
    }
    static void ok(QDialog* d) {
        QPushButton* b = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        ASSERT_TRUE(b->isEnabled());
        b->click();
    }

    DaySpans journal = fixture();
    std::vector<std::pair<QDate, QDate>> asked;
    std::vector<Correction> made;
    ReportsWindow* w = nullptr;
    TimelineView* view = nullptr;
    Timeline* timeline = nullptr;
    QTableView* list = nullptr;
};

// A lane each for the two machines; each bar in its machine's lane, in its
// program's colour as the chart has it; the list holds the same in start order.
TEST_F(TimelineTest, ADayOfTwoMachinesInLanesColouredAsTheChart) {
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), std::make_pair(QDate(2026, 12, 22), QDate(2026, 12, 22)));
    const std::vector<Timeline::Lane>& lanes = timeline->lanes();
    ASSERT_EQ(lanes.size(), 2u);
    EXPECT_EQ(lanes[0].host, "alpha");
    EXPECT_EQ(lanes[1].host, "beta");
    const QImage shot = timeline->grab().toImage();
    const QStringList chart = w->report().chartnames;
    for (int r = 0; r < view->model.rowCount(); ++r) {
        const QRect bar = timeline->barrect(r);
        SCOPED_TRACE(view->model.description(r).toStdString());
        EXPECT_TRUE(lanes[view->model.host(r) == "alpha" ? 0 : 1].rect.contains(bar));
        if (const Span* s = view->model.span(r)) {
            const int place = int(chart.indexOf(s->program));
            EXPECT_EQ(shot.pixelColor(bar.left() + 1, bar.bottom() - 1), w->chart->colour(place));
        }
    }
    EXPECT_NE(chart.indexOf("/usr/bin/editor"), -1) << "a program the chart names";
    QStringList rows;
    for (int r = 0; r < view->model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < TimelineModel::Columns; ++c)
            cells << view->model.index(r, c).data().toString();
        rows << cells.join('|');
    }
    EXPECT_EQ(rows, (QStringList{"09:00:00|09:30:00|alpha|/usr/bin/editor|Notes||30 mins",
                                 "09:10:00|09:50:00|beta|/usr/bin/browser|News||40 mins",
                                 "09:30:00|09:40:00|alpha|/usr/bin/mail|Inbox|Reply|10 mins",
                                 "10:00:00|10:15:00|alpha|Away|screen locked||15 mins"}));
    // Pointing tells the task and its times, titles as plain text.
    EXPECT_EQ(view->model.description(2),
              "/usr/bin/mail\nInbox\nReply\n09:30\u201309:40, 10 mins, alpha");
    EXPECT_EQ(view->model.description(3), "Away 10:00\u201310:15, screen locked, 15 mins, alpha");
    EXPECT_EQ(timeline->rowat(timeline->barrect(3).center()), 3);
    EXPECT_EQ(view->tsummary->text(), "3 spans, 1 stretch away");
}

// A week is a row a day, the working day's machines in lanes of their own;
// a span past midnight is in both days. One machine chosen, its lanes alone.
TEST_F(TimelineTest, AWeekIsARowADayAndASpanPastMidnightIsInBoth) {
    w->cRange->setCurrentIndex(2); // this week: Monday 21 to Sunday 27
    EXPECT_EQ(asked.back(), std::make_pair(QDate(2026, 12, 21), QDate(2026, 12, 27)));
    std::vector<std::pair<QDate, QString>> lanes;
    for (const Timeline::Lane& l : timeline->lanes())
        lanes.push_back({l.day, l.host});
    ASSERT_EQ(lanes.size(), 8u);
    EXPECT_EQ(lanes[0], std::make_pair(QDate(2026, 12, 21), QString("beta")));
    EXPECT_EQ(lanes[1], std::make_pair(QDate(2026, 12, 22), QString("alpha")));
    EXPECT_EQ(lanes[2], std::make_pair(QDate(2026, 12, 22), QString("beta")));
    EXPECT_EQ(lanes[3], std::make_pair(QDate(2026, 12, 23), QString()));
    const int late = row("beta", at(21, 23, 50));
    EXPECT_TRUE(timeline->lanes()[0].rect.contains(timeline->barrect(late)));
    // Its piece after midnight, at the left of the next day's beta lane.
    const QRect next = timeline->lanes()[2].rect;
    const QImage shot = timeline->grab().toImage();
    EXPECT_EQ(shot.pixelColor(next.left() + 1, next.center().y()), chartcolour(-1));
    EXPECT_EQ(view->model.index(late, 0).data().toString(), "2026-12-21 23:50:00");

    w->cMachine->setCurrentIndex(w->cMachine->findText("beta"));
    EXPECT_EQ(view->model.rowCount(), 2);
    EXPECT_EQ(timeline->lanes().size(), 7u);
}

// Clicks select in the timeline and the list alike: alone, ctrl for one
// more, shift for the stretch between.
TEST_F(TimelineTest, TheListIsInStepWithTheTimelinesSelection) {
    const int editor = row("alpha", at(22, 9, 0)), mail = row("alpha", at(22, 9, 30));
    click(editor);
    EXPECT_EQ(selected(), QStringList{"alpha 09:00"});
    EXPECT_EQ(list->currentIndex().row(), editor);
    click(mail, Qt::ControlModifier);
    EXPECT_EQ(selected(), (QStringList{"alpha 09:00", "alpha 09:30"}));
    click(editor, Qt::ControlModifier);
    EXPECT_EQ(selected(), QStringList{"alpha 09:30"});
    click(row("alpha", at(22, 10, 0)), Qt::ShiftModifier);
    EXPECT_EQ(selected(), (QStringList{"alpha 09:00", "beta 09:10", "alpha 09:30", "alpha 10:00"}));
    // A tick's remake keeps it, but for what is no longer there.
    journal.spans.erase(journal.spans.begin() + 2); // beta 09:10
    w->refresh();
    EXPECT_EQ(selected(), (QStringList{"alpha 09:00", "alpha 09:30", "alpha 10:00"}));
    EXPECT_EQ(list->currentIndex().row(), row("alpha", at(22, 9, 0)));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(view->model.index(editor, 3)).center());
    EXPECT_EQ(selected(), QStringList{"alpha 09:00"});
    QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(2, timeline->height() - 2));
    EXPECT_TRUE(selected().isEmpty());
}

// Every correction through its real dialog, as the journal gets it.
TEST_F(TimelineTest, EachCorrectionThroughItsDialog) {
    const QDateTime now = clock.current;
    const auto last = [this]() -> const Correction& { return made.back(); };

    // Another task for two spans of two machines, picked from the day's tasks.
    click(row("alpha", at(22, 9, 0)));
    click(row("beta", at(22, 9, 10)), Qt::ControlModifier);
    view->bTask->click();
    auto* task = dialog<TaskDialog>("TaskDialog");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->eProgram->text(), "/usr/bin/editor");
    EXPECT_EQ(task->eTitle->text(), "Notes");
    task->cTask->setFocus();
    QTest::keyClick(task->cTask, Qt::Key_Down); // the most time: beta's News
    EXPECT_EQ(task->eTitle->text(), "News");
    task->eChild->setText("Morning");
    ok(task);
    ASSERT_EQ(made.size(), 2u);
    for (const auto& [c, host, from, of] : {std::tuple{made[0], "alpha", at(22, 9, 0), "Notes"},
                                            {made[1], "beta", at(22, 9, 10), "News"}}) {
        EXPECT_EQ(c.action, CorrectionAction::Task);
        EXPECT_EQ(c.made, now);
        EXPECT_EQ(c.host, host);
        EXPECT_EQ(c.from, from);
        EXPECT_EQ(c.oftitle, of);
        EXPECT_EQ(c.program, "/usr/bin/browser");
        EXPECT_EQ(c.title, "News");
        EXPECT_EQ(c.child, "Morning");
    }
    EXPECT_EQ(made[0].to, at(22, 9, 30));
    EXPECT_EQ(made[0].ofprogram, "/usr/bin/editor");
    const size_t asks = asked.size();

    // Not work: no dialog, and the picture asked for anew.
    click(row("alpha", at(22, 9, 30)));
    view->bNotWork->click();
    EXPECT_EQ(last().action, CorrectionAction::NotWork);
    EXPECT_EQ(last().from, at(22, 9, 30));
    EXPECT_EQ(last().to, at(22, 9, 40));
    EXPECT_GT(asked.size(), asks);

    // A split inside the span, offered in its middle.
    click(row("alpha", at(22, 9, 0)));
    view->bSplit->click();
    auto* split = dialog<SplitDialog>("SplitDialog");
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->tSplitAt->dateTime(), at(22, 9, 15));
    split->tSplitAt->setDateTime(at(22, 9, 45)); // past its end: held inside
    EXPECT_EQ(split->tSplitAt->dateTime(), at(22, 9, 29).addSecs(59));
    split->tSplitAt->setDateTime(at(22, 9, 20));
    ok(split);
    EXPECT_EQ(last().action, CorrectionAction::Split);
    EXPECT_EQ(last().from, at(22, 9, 20));
    EXPECT_EQ(last().to, at(22, 9, 20));

    // Time away filled: its times and machine given, the task typed in.
    click(row("alpha", at(22, 10, 0)));
    view->bAdd->click();
    auto* add = dialog<TaskDialog>("TaskDialog");
    ASSERT_NE(add, nullptr);
    ASSERT_NE(add->tSpanFrom, nullptr);
    EXPECT_EQ(add->tSpanFrom->dateTime(), at(22, 10, 0));
    EXPECT_EQ(add->tSpanTo->dateTime(), at(22, 10, 15));
    QPushButton* addok = add->buttons->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(addok->isEnabled()) << "a span needs a task";
    add->eTitle->setText("Client call");
    add->tSpanTo->setDateTime(at(22, 9, 0));
    EXPECT_FALSE(addok->isEnabled()) << "ending before it begins";
    add->tSpanTo->setDateTime(at(22, 11, 0));
    ok(add);
    EXPECT_EQ(last().action, CorrectionAction::Add);
    EXPECT_EQ(last().host, "alpha");
    EXPECT_EQ(last().from, at(22, 10, 0));
    EXPECT_EQ(last().to, at(22, 11, 0));
    EXPECT_EQ(last().title, "Client call");
    EXPECT_EQ(last().program, "");

    // Undo takes back what the journal names as the last.
    EXPECT_FALSE(view->bUndo->isEnabled());
    Correction undoable = made.back();
    undoable.id = 7;
    journal.undoable = undoable;
    view->reload();
    ASSERT_TRUE(view->bUndo->isEnabled());
    view->bUndo->click();
    EXPECT_EQ(last().action, CorrectionAction::Undo);
    EXPECT_EQ(last().undoes, 7);
    EXPECT_EQ(last().host, "alpha");
    EXPECT_EQ(last().from, at(22, 10, 0));
    EXPECT_EQ(made.size(), 6u);
}

// Tab goes from the timeline to the list; arrows move along the bars; the
// correction opens by its key, and Escape closes it with nothing made.
TEST_F(TimelineTest, ReachedByKeyboard) {
    EXPECT_EQ(timeline->accessibleName(), "Timeline");
    EXPECT_EQ(list->accessibleName(), "Spans");
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    timeline->setFocus();
    QTest::keyClick(timeline, Qt::Key_Right);
    QTest::keyClick(timeline, Qt::Key_Right);
    EXPECT_EQ(selected(), QStringList{"beta 09:10"});
    QTest::keyClick(timeline, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(selected(), QStringList{"alpha 09:30"});
    QTest::keyClick(list, Qt::Key_F2);
    auto* task = dialog<TaskDialog>("TaskDialog");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->eTitle->text(), "Inbox");
    QTest::keyClick(task, Qt::Key_Escape);
    EXPECT_FALSE(task->isVisible());
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].action, CorrectionAction::NotWork);
}

// Without a journal the timeline says so, and no correction is offered.
TEST_F(TimelineTest, NoSourceNoSpans) {
    ReportsWindow::setjournal({}, {});
    EXPECT_EQ(view->model.rowCount(), 0);
    EXPECT_EQ(view->tsummary->text(), "No spans recorded");
    for (QPushButton* b : {view->bTask, view->bNotWork, view->bSplit, view->bAdd, view->bUndo})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

// A project for just that span: its own task kept, only its ticks.
TEST_F(TimelineTest, AssignToProjectCorrectsTheSpanWithItsTaskKept) {
    click(row("alpha", at(22, 9, 30)));
    view->bProject->click();
    auto* d = dialog<QInputDialog>("ProjectDialog");
    ASSERT_NE(d, nullptr);
    d->setTextValue(" Zarn ");
    d->accept();
    ASSERT_EQ(made.size(), 1u);
    const Correction& c = made[0];
    EXPECT_EQ(c.action, CorrectionAction::Task);
    EXPECT_EQ(c.project, "Zarn");
    EXPECT_EQ(c.host, "alpha");
    EXPECT_EQ(c.from, at(22, 9, 30));
    EXPECT_EQ(c.to, at(22, 9, 40));
    for (const auto& [task, of] :
         {std::pair{c.program, c.ofprogram}, {c.title, c.oftitle}, {c.child, c.ofchild}})
        EXPECT_EQ(task, of);
    EXPECT_EQ(c.ofprogram, "/usr/bin/mail");
    EXPECT_EQ(c.ofchild, "Reply");
}
