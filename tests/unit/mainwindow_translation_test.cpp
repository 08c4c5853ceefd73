// The windows in German: with a German locale asked for in the environment
// (no such glibc locale needed), the texts of the main window, its menus,
// the Preferences, Reports and Projects windows and Qt's own buttons are
// German, and each caption of the fixed-size windows fits its control; so
// does the question after a stretch away.
#include "core/askaway.h"
#include "platform/translations.h"
#include "support/formfixture.h"
#include "support/scopedenv.h"
#include "windows/awayquestion.h"
#include "windows/correctiondialogs.h"
#include "windows/preferences.h"
#include "windows/projectswindow.h"
#include "windows/reportswindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTranslator>

namespace {

class GermanTest : public FormTest {
  protected:
    void SetUp() override {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.unset(name);
        env.set("LANG", "de_DE.UTF-8");
        installtranslations();
        FormTest::SetUp();
    }
    void TearDown() override {
        if (fConfig* d = fConfig::instance()) d->close();
        delete ReportsWindow::instance();
        delete ProjectsWindow::instance();
        delete AwayWindow::instance();
        resetawayquestions();
        FormTest::TearDown();
        // English again for whatever runs after in this process.
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
    static QStringList actiontexts(const QMenu* menu) {
        QStringList out;
        for (const QAction* a : menu->actions())
            if (!a->isSeparator()) out << a->text();
        return out;
    }
    // The captions of the window's labels and buttons that are cut: wider
    // than the room their control has.
    static QStringList cut(const QWidget* window) {
        QStringList out;
        for (const QLabel* l : window->findChildren<QLabel*>()) {
            if (!l->isVisible() || l->wordWrap() || l->text().isEmpty()) continue;
            // A field's caption shows its access key underlined, without the &.
            const QString shown = l->buddy() ? QString(l->text()).remove('&') : l->text();
            for (const QString& line : shown.split('\n'))
                if (l->fontMetrics().horizontalAdvance(line) > l->contentsRect().width())
                    out << line;
        }
        // A push button's text needs its margin and frame (its size hint has
        // a minimum width of the style's besides).
        for (const QPushButton* b : window->findChildren<QPushButton*>()) {
            const QStyle* s = b->style();
            const int needed = b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&')) +
                               s->pixelMetric(QStyle::PM_ButtonMargin) +
                               2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth);
            if (b->isVisible() && !b->text().isEmpty() && needed > b->width()) out << b->text();
        }
        for (const QCheckBox* b : window->findChildren<QCheckBox*>())
            if (b->isVisible() && b->sizeHint().width() > b->width()) out << b->text();
        return out;
    }
    ScopedEnv env;
};

} // namespace

TEST_F(GermanTest, TheMainWindowAndItsMenusSpeakGermanAndNothingIsCut) {
    EXPECT_EQ(form->mFile->title(), "&Datei");
    EXPECT_EQ(form->mTasks->title(), "&Aufgaben");
    EXPECT_TRUE(actiontexts(form->mFile).contains("&Einstellungen"));
    EXPECT_TRUE(actiontexts(form->mFile).contains("&Beenden"));
    EXPECT_TRUE(actiontexts(form->mTasks).contains("Aufgabe &löschen"));
    EXPECT_EQ(form->Grid1->horizontalHeaderItem(0)->text(), "Anwendung\nPfad/Programm");
    form->updatestatus();
    EXPECT_TRUE(form->tlastsaved->text().startsWith("Zarn gestartet vor "))
        << form->tlastsaved->text().toStdString();
    EXPECT_EQ(form->text2->text(), "0 Aufgaben in der Datenbank");
    EXPECT_EQ(cut(form.get()), QStringList());
}

TEST_F(GermanTest, PreferencesSpeakGermanAndNothingIsCut) {
    fConfig::openpreferences();
    fConfig* d = fConfig::instance();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Zarn – Einstellungen");
    QStringList buttons;
    for (const QPushButton* b : d->findChildren<QPushButton*>())
        buttons << QString(b->text()).remove('&');
    EXPECT_TRUE(buttons.contains("Übernehmen")) << buttons.join('|').toStdString();
    EXPECT_TRUE(buttons.contains("Abbrechen"));
    EXPECT_EQ(cut(d), QStringList());
}

TEST_F(GermanTest, ReportsAndProjectsSpeakGerman) {
    ReportsWindow::openreports();
    ReportsWindow* r = ReportsWindow::instance();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->windowTitle(), "Zarn – Berichte");
    const auto* range = r->findChild<QComboBox*>("cRange");
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->itemText(0), "Heute");
    const auto* total = r->findChild<QLabel*>("ttotal");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->text(), "Summe: 0 Min.");
    ProjectsWindow::openprojects();
    ProjectsWindow* p = ProjectsWindow::instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), "Zarn – Projekte");
}

// Qt's own buttons come from the system's translations of Qt.
TEST_F(GermanTest, QtsOwnButtonsSpeakGerman) {
    TaskDialog d(form.get(), "", {}, {}, {}, {});
    QAbstractButton* cancel = d.buttons->button(QDialogButtonBox::Cancel);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text().remove('&'), "Abbrechen");
}

TEST_F(GermanTest, TheQuestionAfterAStretchAwaySpeaksGermanAndNothingIsCut) {
    askafter = 5;
    const QDateTime from(QDate(2026, 12, 22), QTime(11, 0));
    askaboutaway(from, from.addSecs(3600), "screen locked");
    AwayWindow::showquestions(false);
    AwayWindow* w = AwayWindow::instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Zarn: Abwesenheit");
    ASSERT_EQ(w->lStretches->count(), 1);
    EXPECT_EQ(w->lStretches->item(0)->text(), "Abwesend 11:00–12:00, Bildschirm gesperrt");
    EXPECT_EQ(cut(w), QStringList());
}
