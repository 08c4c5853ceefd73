// The Projects window under the offscreen platform: the rules typed into
// the real editor change the preview at once, an uncategorised task made a
// rule with one click, a save that refuses over a file changed meanwhile,
// and the task brought in from the grid's popup and the Reports window.
#include "persistence/history.h"
#include "support/formfixture.h"
#include "core/rulesinforce.h"
#include "windows/projectswindow.h"
#include "windows/reportswindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

namespace {

Span span(const char* host, int day, qint64 seconds, const char* program, const char* title,
          const char* project = "") {
    Span s;
    s.host = host;
    s.start = QDateTime(QDate(2026, 12, day), QTime(9, 0));
    s.seconds = seconds;
    s.program = program;
    s.title = title;
    s.project = project;
    return s;
}

const QByteArray rules = "# kept as written\n"
                         "[Mail]\n"
                         "program = */mail\n"
                         "\n"
                         "[Zarn]\n"
                         "title = *zarn*\n";

} // namespace

class ProjectsWindowTest : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        historyhost = "alpha";
        QDir().mkpath(path("history"));
        write(rules);
        // The fake clock's today is 2026-12-22: the week from the 16th.
        ProjectsWindow::setsource([](QDate from, QDate to) {
            EXPECT_EQ(from, QDate(2026, 12, 16));
            EXPECT_EQ(to, QDate(2026, 12, 22));
            DaySpans d;
            d.spans = {span("alpha", 22, 3600, "/usr/bin/editor", "Notes - zarn"),
                       span("beta", 21, 1200, "/usr/bin/editor", "Notes - zarn"),
                       span("alpha", 22, 600, "/usr/bin/mail", "Inbox"),
                       span("alpha", 20, 5400, "/usr/bin/browser", "News"),
                       span("beta", 22, 300, "/usr/bin/term", "bash"),
                       span("beta", 22, 900, "/usr/bin/term", "bash", "Given")};
            return d;
        });
    }
    void TearDown() override {
        delete ProjectsWindow::instance();
        delete ReportsWindow::instance();
        ProjectsWindow::setsource({});
        FormTest::TearDown();
    }
    void write(const QByteArray& text) const {
        QFile f(path("history/projects.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray file() const {
        QFile f(path("history/projects.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    ProjectsWindow* open() {
        for (QAction* a : form->mFile->actions())
            if (a->text() == "Pro&jects...") a->trigger();
        ProjectsWindow* w = ProjectsWindow::instance();
        EXPECT_NE(w, nullptr);
        return w;
    }
    static QStringList rows(QTableWidget* t, std::initializer_list<int> columns) {
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r) {
            QStringList cells;
            for (int c : columns)
                cells << t->item(r, c)->text();
            out << cells.join('|');
        }
        return out;
    }
    static void atlineend(ProjectsWindow* w, int line) {
        QTextCursor c(w->etext->document()->findBlockByNumber(line));
        c.movePosition(QTextCursor::EndOfBlock);
        w->etext->setTextCursor(c);
        w->etext->setFocus();
    }
};

// Each keystroke in the text shows the rule's tasks anew; a task an earlier
// rule takes is said to be taken; a broken rule is named with its line.
TEST_F(ProjectsWindowTest, ARuleTypedChangesThePreviewAtOnce) {
    ProjectsWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->etext->toPlainText().toUtf8(), rules);
    ASSERT_EQ(w->rulelist->count(), 2);
    EXPECT_EQ(w->rulelist->item(1)->text(), "2. Zarn");
    w->rulelist->setCurrentRow(1);
    const std::initializer_list<int> shown = {0, 2, 4, 5};
    EXPECT_EQ(rows(w->preview, shown),
              (QStringList{"alpha|Notes - zarn|1 hr|", "beta|Notes - zarn|20 mins|"}));
    EXPECT_TRUE(w->tpreview->text().startsWith("rule 2 [Zarn] takes 2 tasks"))
        << w->tpreview->text().toStdString();

    // The first rule made to take the editor, a key at a time.
    atlineend(w, 2);
    QTest::keyClick(w->etext, Qt::Key_Backspace);
    EXPECT_EQ(w->preview->rowCount(), 0) << "*/mai takes nothing";
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(w->etext, Qt::Key_Backspace);
    QTest::keyClicks(w->etext, "editor");
    EXPECT_EQ(rows(w->preview, shown),
              (QStringList{"alpha|Notes - zarn|1 hr|", "beta|Notes - zarn|20 mins|"}));
    w->rulelist->setCurrentRow(1);
    EXPECT_EQ(rows(w->preview, shown), (QStringList{"alpha|Notes - zarn|1 hr|taken by rule 1",
                                                    "beta|Notes - zarn|20 mins|taken by rule 1"}));
    EXPECT_EQ(file(), rules) << "nothing saved";

    // A key nobody knows: the rule is named and passed over.
    atlineend(w, 5);
    QTest::keyClick(w->etext, Qt::Key_Return);
    QTest::keyClicks(w->etext, "colour = red");
    EXPECT_EQ(w->rulelist->item(1)->text().left(15), "Not used: Zarn ");
    EXPECT_TRUE(w->tproblems->text().startsWith("line 7 ([Zarn]): no rule has a key colour"))
        << w->tproblems->text().toStdString();
    EXPECT_EQ(w->currentrule(), -1);
    EXPECT_EQ(w->preview->rowCount(), 0);
}

// The tasks no rule takes, the most time first (a span a correction gave a
// project is none of them); one click makes a rule of one, named by typing.
TEST_F(ProjectsWindowTest, AnUncategorisedTaskBecomesARuleWithOneClick) {
    ProjectsWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rows(w->uncategorisedlist, {0, 1, 3}),
              (QStringList{"/usr/bin/browser|News|1 hr 30 mins", "/usr/bin/term|bash|5 mins"}));
    auto* b = qobject_cast<QPushButton*>(w->uncategorisedlist->cellWidget(0, 4));
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(w->etext->textCursor().selectedText(), "New project");
    QTest::keyClicks(w->etext, "Reading");
    EXPECT_TRUE(w->etext->toPlainText().endsWith(
        "title = *zarn*\n\n[Reading]\nprogram = /usr/bin/browser\ntitle = News\n"));
    EXPECT_EQ(rows(w->preview, {1, 2, 4}), QStringList{"/usr/bin/browser|News|1 hr 30 mins"});
    EXPECT_EQ(rows(w->uncategorisedlist, {0, 1}), QStringList{"/usr/bin/term|bash"});
    // The keyboard's way: Enter on the row.
    w->uncategorisedlist->setFocus();
    w->uncategorisedlist->setCurrentCell(0, 1);
    QTest::keyClick(w->uncategorisedlist, Qt::Key_Return);
    EXPECT_TRUE(w->etext->toPlainText().endsWith(
        "\n[New project]\nprogram = /usr/bin/term\ntitle = bash\n"));
    EXPECT_EQ(w->uncategorisedlist->rowCount(), 0);
    w->bSave->click();
    EXPECT_EQ(file(), w->etext->toPlainText().toUtf8());
    EXPECT_EQ(w->tstatus->text(), "Saved.");
    // In force at once, before any watcher has told of the file.
    EXPECT_EQ(projectof("/usr/bin/term", "bash", ""), "New project");
}

// Written behind the window's back: the save refuses, says so in the window
// (no box), and shows the file as it is now; the edits are one undo away.
TEST_F(ProjectsWindowTest, ASaveOverAFileChangedMeanwhileRefusesAndReadsItAgain) {
    ProjectsWindow* w = open();
    ASSERT_NE(w, nullptr);
    w->addrule();
    const QString mine = w->etext->toPlainText();
    write("[Other]\nhost = beta\n");
    w->bSave->click();
    EXPECT_EQ(file(), "[Other]\nhost = beta\n");
    EXPECT_EQ(w->etext->toPlainText(), "[Other]\nhost = beta\n");
    EXPECT_TRUE(w->tstatus->text().startsWith(
        "projects.ini was changed since it was read, by hand or by another machine: it is read "
        "again."));
    EXPECT_TRUE(boxes.isEmpty());
    ASSERT_EQ(w->rulelist->count(), 1);
    w->etext->undo();
    EXPECT_EQ(w->etext->toPlainText(), mine);
    // Saved over what it read now.
    w->etext->redo();
    QTest::keyClick(w->etext, Qt::Key_Return);
    QTest::keyClicks(w->etext, "# mine");
    w->bSave->click();
    EXPECT_EQ(file(), "[Other]\nhost = beta\n\n# mine");
}

// Assign to project in the grid's popup and on a row of the Reports window:
// the window with a rule made from the task, its name to type.
TEST_F(ProjectsWindowTest, AssignBringsTheTaskFromTheGridAndTheReports) {
    addentry("Notes - zarn", 10, "/usr/bin/editor");
    form->refreshgrid();
    QWidget* vp = form->Grid1->viewport();
    const QPoint at = form->Grid1->visualItemRect(form->Grid1->item(0, 1)).center();
    QTimer::singleShot(0, [] {
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, Qt::Key_A);
    });
    QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, at);
    ProjectsWindow* w = ProjectsWindow::instance();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->etext->toPlainText().endsWith(
        "\n[New project]\nprogram = /usr/bin/editor\ntitle = Notes - zarn\n"));
    EXPECT_EQ(w->etext->textCursor().selectedText(), "New project");
    EXPECT_EQ(w->preview->rowCount(), 2) << "the new rule's tasks, though rule 2 takes them";

    QFile f(path("history/alpha/2026-12.csv"));
    QDir().mkpath(path("history/alpha"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(historyheading +
            "2026-12-22,\"/usr/bin/mail\",\"Inbox\",\"\",600,09:00:00,09:10:00\r\n");
    f.close();
    ReportsWindow::openreports();
    ReportsWindow* r = ReportsWindow::instance();
    r->cGroup->setCurrentIndex(r->cGroup->findText("Task"));
    ASSERT_EQ(r->table->model()->rowCount(), 1);
    r->table->setCurrentIndex(r->table->model()->index(0, 0));
    r->aAssign->trigger();
    EXPECT_TRUE(w->etext->toPlainText().endsWith(
        "\n[New project]\nprogram = /usr/bin/mail\ntitle = Inbox\n"));
}
