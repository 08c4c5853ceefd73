// The question after a stretch away in the program's own window, where no
// notification server answers: the stretches asked together, the recent
// projects and tasks offered, the keyboard's answers, and the corrections
// they add to the journal.
#include "core/askaway.h"
#include "core/rulesinforce.h"
#include "journal/journalreader.h"
#include "persistence/history.h"
#include "platform/bus/notifications.h"
#include "support/fixture.h"
#include "windows/awayquestion.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

QStringList rows(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

class AwayQuestionWindowTest : public ZarnTest {
  protected:
    void SetUp() override {
        ZarnTest::SetUp();
        historyhost = "desk";
        askafter = 5;
        setrules("[Acme]\ntitle = Acme*\n");
        credit("/usr/bin/editor", "Notes");
        credit("/usr/bin/xterm", "Acme plan");
    }
    void TearDown() override {
        delete AwayWindow::instance();
        ZarnTest::TearDown();
    }
    void credit(const QString& exe, const QString& title) {
        taskrecord t;
        t.taskexe = exe;
        t.tasktitle = title;
        clock.advance(30);
        credithistory(t, clock.now());
    }
    // A stretch away that began minutes ago and ends now.
    AwayQuestion away(int minutes, const QString& reason) {
        const QDateTime from = clock.now();
        clock.advance(minutes * 60.0);
        askaboutaway(from, clock.now(), reason);
        return {from, clock.now(), reason};
    }
    AwayWindow* window() {
        QCoreApplication::processEvents();
        return AwayWindow::instance();
    }
    // The corrections in force, as "title|project from-to".
    QStringList corrections() {
        QStringList out;
        for (const Correction& c : heldcorrections(localjournal()))
            out << c.title + "|" + c.project + " " + c.from.toString("HH:mm") + "-" +
                       c.to.toString("HH:mm");
        return out;
    }

    DesktopNotification none{std::nullopt};
    AwayAsker asker{none};
};

} // namespace

TEST_F(AwayQuestionWindowTest, AsksTheStretchesTogetherAndTheKeyboardAnswersThem) {
    away(3, "idle"); // shorter than the ask time: not asked
    EXPECT_EQ(window(), nullptr);
    away(12, "screen locked");
    away(20, "asleep");
    AwayWindow* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(rows(w->lStretches), QStringList({"Away 10:49\u201311:01, screen locked",
                                                "Away 11:01\u201311:21, asleep"}));
    // The newest first; a task with a project offers the project.
    EXPECT_EQ(rows(w->lAnswers), QStringList({"Acme", "Notes"}));

    // The second unticked, and it stays so when another stretch comes: the
    // answer is the others'. The arrow picks the older answer while the
    // focus stays in the typing.
    w->lStretches->item(1)->setCheckState(Qt::Unchecked);
    away(15, "idle");
    ASSERT_EQ(window(), w);
    ASSERT_EQ(w->lStretches->count(), 3);
    EXPECT_EQ(w->lStretches->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(w->lStretches->item(2)->checkState(), Qt::Checked);
    QTest::keyClick(w->eOther, Qt::Key_Down);
    QTest::keyClick(w->eOther, Qt::Key_Return);
    ASSERT_EQ(window(), w);
    EXPECT_EQ(corrections(), QStringList({"Notes| 10:49-11:01", "Notes| 11:21-11:36"}));
    EXPECT_EQ(rows(w->lStretches), QStringList({"Away 11:01\u201311:21, asleep"}));
    EXPECT_EQ(w->lStretches->item(0)->checkState(), Qt::Checked);
    // What was answered is the newest now.
    EXPECT_EQ(rows(w->lAnswers), QStringList({"Notes", "Acme"}));

    // Typed in, a recent project's name is that project.
    QTest::keyClicks(w->eOther, "acme");
    QTest::keyClick(w->eOther, Qt::Key_Return);
    EXPECT_EQ(window(), nullptr) << "nothing left to ask";
    EXPECT_EQ(corrections(),
              QStringList({"Notes| 10:49-11:01", "Notes| 11:21-11:36", "Acme|Acme 11:01-11:21"}));
    EXPECT_TRUE(awayquestions().empty());
}

TEST_F(AwayQuestionWindowTest, ABreakAddsNothing) {
    away(12, "idle");
    AwayWindow* w = window();
    ASSERT_NE(w, nullptr);
    QTest::keyClicks(w->eOther, "Client call");
    QTest::keyClick(w->eOther, Qt::Key_Escape);
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(corrections().isEmpty());
    EXPECT_TRUE(awayquestions().empty());
}
