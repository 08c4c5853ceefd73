// The windows for users of a dark theme, the keyboard and a screen reader,
// under the offscreen platform: texts measured on screenshots, the Tab
// order walked with real key presses, the access keys pressed, and what
// Qt's accessibility interfaces hand a screen reader.
#include "core/report.h"
#include "persistence/history.h"
#include "platform/translations.h"
#include "support/formfixture.h"
#include "support/scopedenv.h"
#include "windows/correctiondialogs.h"
#include "windows/preferences.h"
#include "windows/projectswindow.h"
#include "windows/reportswindow.h"
#include "windows/startupwindow.h"
#include "windows/timeline.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTranslator>

#include <cmath>
#include <functional>

namespace {

// A dark theme as a desktop hands it over: light text on dark grey.
QPalette darkpalette() {
    QPalette p(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                     QPalette::BrightText, QPalette::HighlightedText})
        p.setColor(role, QColor(0xee, 0xee, 0xee));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x60, 0xa0));
    return p;
}

// WCAG's relative luminance and the contrast of two colours.
double relativeluminance(const QColor& c) {
    double sum = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    const double channels[] = {c.redF(), c.greenF(), c.blueF()};
    for (int i = 0; i < 3; ++i) {
        const double v = channels[i];
        sum += weights[i] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double ratio(const QColor& a, const QColor& b) {
    const double x = relativeluminance(a) + 0.05, y = relativeluminance(b) + 0.05;
    return x > y ? x / y : y / x;
}

// What a text in rect of the shot stands on (its commonest colour), and the
// contrast of its glyphs: of the pixel that differs the most from it.
struct Measured {
    QColor background;
    double contrast = 1;
};

Measured measure(const QImage& shot, const QRect& rect) {
    QHash<QRgb, int> counts;
    const QRect inside = rect & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y)];
    Measured m;
    int most = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) {
            most = it.value();
            m.background = QColor(it.key());
        }
    for (auto it = counts.begin(); it != counts.end(); ++it)
        m.contrast = std::max(m.contrast, ratio(QColor(it.key()), m.background));
    return m;
}

QImage shot(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where a widget stands in the shot of its ancestor.
QRect placein(QWidget* w, QWidget* ancestor) {
    return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
}

// The access key of a caption; none: a null character.
QChar accesskey(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return text[i + 1].toLower();
        ++i;
    }
    return {};
}

QAccessibleInterface* reader(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w);
}

} // namespace

class AccessTest : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        historyhost = "alpha";
        autosavetime = 60;
        QDir().mkpath(path("history/alpha"));
        writeall("history/alpha/2026-12.csv",
                 historyheading +
                     "2026-12-21,\"/usr/bin/editor\",\"Notes\",\"\",3600,09:00:00,10:00:00\r\n"
                     "2026-12-22,\"/usr/bin/editor\",\"Notes\",\"\",1800,09:00:00,09:30:00\r\n"
                     "2026-12-22,\"/usr/bin/mail\",\"Inbox\",\"\",600,09:30:00,09:40:00\r\n");
        // The 22nd: two spans and a stretch away.
        const auto at = [](int h, int m) { return QDateTime(QDate(2026, 12, 22), QTime(h, m)); };
        DaySpans d;
        d.spans = {Span{"alpha", at(9, 0), 5400, "/usr/bin/editor", "Notes", {}, {}, false},
                   Span{"alpha", at(10, 30), 600, "/usr/bin/mail", "Inbox", {}, {}, false}};
        d.away = {{"alpha", at(11, 0), 3600, "screen locked"}};
        ReportsWindow::setjournal([d](QDate, QDate) { return d; }, [](const Correction&) {});
        ProjectsWindow::setsource([](QDate, QDate) { return DaySpans{}; });
        addentry("Notes", 20, "/usr/bin/editor");
        addentry("Inbox", 4, "/usr/bin/mail");
        form->refreshgrid();
        form->showsortstate(Unsorted);
    }
    void TearDown() override {
        delete ProjectsWindow::instance();
        delete ReportsWindow::instance();
        delete fConfig::instance();
        ReportsWindow::setjournal({}, {});
        ProjectsWindow::setsource({});
        FormTest::TearDown();
    }
    ReportsWindow* reports() {
        ReportsWindow::openreports();
        ReportsWindow* w = ReportsWindow::instance();
        w->cRange->setCurrentIndex(2); // this week: the 21st and the 22nd have time
        return w;
    }
    // A dialog of the timeline's, opened by its button with the first span selected.
    QWidget* correction(const char* button, const char* name) {
        ReportsWindow* w = reports();
        w->tabs->setCurrentWidget(w->timeline);
        w->timeline->selection.setCurrentIndex(w->timeline->model.index(0, 0),
                                               QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
        w->findChild<QPushButton*>(button)->click();
        return w->findChild<QDialog*>(name);
    }
    void checkaccesskeys();
    static void activate(QWidget* window) {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
};

// Under a dark palette every text measured reads at 4.5:1 against what it
// stands on, the windows take the palette's colours and the chart and the
// timeline its base; the light palette keeps the windows' grey.
TEST_F(AccessTest, TextsReadOnADarkPaletteAndTheLightOneKeepsTheGrey) {
    const QColor grey(192, 192, 192);
    EXPECT_EQ(shot(form->centralWidget()).pixelColor(1, 1), grey);
    ReportsWindow* w = reports();
    EXPECT_EQ(shot(w->chart).pixelColor(1, 1), QApplication::palette().color(QPalette::Base));

    const QPalette light = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
    const QPalette dark = darkpalette();
    QApplication::setPalette(dark);
    QCoreApplication::processEvents(); // the windows learn of it
    QWidget* central = form->centralWidget();
    const QImage main = shot(central);
    EXPECT_EQ(main.pixelColor(1, 1), dark.color(QPalette::Window));
    for (QWidget* text : std::initializer_list<QWidget*>{
             form->tlastsaved, form->text2, form->sortmessage, form->bSuspend, form->bContinue}) {
        SCOPED_TRACE(text->objectName().toStdString());
        EXPECT_GE(measure(main, placein(text, central)).contrast, 4.5);
    }

    const QImage chart = shot(w->chart);
    EXPECT_EQ(chart.pixelColor(1, 1), dark.color(QPalette::Base));
    std::vector<ReportChart::Label> labels = w->chart->scalelabels();
    for (const ReportChart::Label& l : w->chart->daylabels())
        labels.push_back(l);
    // The legend's first name, right of its colour.
    const QFontMetrics fm = w->chart->fontMetrics();
    labels.push_back({QRect(w->chart->plotrect().left() + 14, 4, 40, fm.height()), "legend"});
    for (const ReportChart::Label& l : labels) {
        SCOPED_TRACE(l.text.toStdString());
        const Measured m = measure(chart, l.rect);
        EXPECT_EQ(m.background, dark.color(QPalette::Base));
        EXPECT_GE(m.contrast, 4.5);
    }

    w->tabs->setCurrentWidget(w->timeline);
    Timeline* timeline = w->timeline->timeline;
    const QImage bars = shot(timeline);
    EXPECT_EQ(bars.pixelColor(1, bars.height() - 2), dark.color(QPalette::Base));
    const Measured hours = measure(bars, QRect(0, 2, timeline->width(), fm.height()));
    EXPECT_EQ(hours.background, dark.color(QPalette::Base));
    EXPECT_GE(hours.contrast, 4.5);
    // The title on each bar, on the bar's own colour; the stretch away's on its grey.
    for (int row = 0; row < w->timeline->model.rowCount(); ++row) {
        const QRect bar = timeline->barrect(row);
        if (bar.width() < 48) continue;
        SCOPED_TRACE(row);
        EXPECT_GE(measure(bars, bar.adjusted(3, 2, -3, -2)).contrast, 4.5);
    }

    // The About window's red title, once the window has grown to its size.
    Startup::openabout();
    Startup* about = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<Startup*>(top); s && s->isVisible()) about = s;
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([about] { return about->minimumSize() == about->maximumSize(); }));
    const Measured title =
        measure(shot(about), about->findChild<QLabel*>("splashtitle")->geometry());
    EXPECT_EQ(title.background, dark.color(QPalette::Window));
    EXPECT_GE(title.contrast, 4.5);
    delete about;
    // Back to a light palette, back to the grey.
    QApplication::setPalette(light);
    QCoreApplication::processEvents();
    EXPECT_EQ(shot(central).pixelColor(1, 1), grey);
}

// Tab from a window's first control visits each of its controls once and
// comes back round, the grid's rows included, and Shift+Tab goes the same
// way backwards.
TEST_F(AccessTest, TabAndShiftTabWalkEveryControlOnce) {
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"main window", [this] { return form.get(); }},
        {"Preferences",
         [] {
             fConfig::openpreferences();
             return fConfig::instance();
         }},
        {"Reports", [this] { return reports(); }},
        {"Reports' timeline",
         [this] {
             ReportsWindow* w = reports();
             w->tabs->setCurrentWidget(w->timeline);
             return w;
         }},
        {"Projects",
         [] {
             ProjectsWindow::openprojects();
             return ProjectsWindow::instance();
         }},
        {"task dialog", [this] { return correction("bTask", "TaskDialog"); }},
        {"split dialog", [this] { return correction("bSplit", "SplitDialog"); }},
    };
    for (const auto& [name, open] : windows) {
        SCOPED_TRACE(name);
        QWidget* window = open();
        ASSERT_NE(window, nullptr);
        activate(window);
        QList<QWidget*> controls;
        for (QWidget* c : window->findChildren<QWidget*>())
            if (c->window() == window && c->isVisibleTo(window) && c->isEnabled() &&
                (c->focusPolicy() & Qt::TabFocus) && !c->focusProxy())
                controls << c;
        ASSERT_GE(controls.size(), 2);
        // Tab goes through the sections of a time before it leaves it: the
        // presses are counted to the first that leaves each control.
        const auto walk = [&](bool forward) {
            QList<QWidget*> seen{controls.front()};
            controls.front()->setFocus(Qt::TabFocusReason);
            for (int press = 0; press < 8 * controls.size(); ++press) {
                QTest::keyClick(QApplication::focusWidget(),
                                forward ? Qt::Key_Tab : Qt::Key_Backtab,
                                forward ? Qt::NoModifier : Qt::ShiftModifier);
                QWidget* now = QApplication::focusWidget();
                if (now == controls.front() && seen.size() > 1) return seen;
                if (now != seen.back()) seen << now;
            }
            ADD_FAILURE() << "never round";
            return seen;
        };
        const QList<QWidget*> forth = walk(true), back = walk(false);
        QStringList missed;
        for (QWidget* c : controls)
            if (forth.count(c) != 1) missed << c->objectName() + " " + c->metaObject()->className();
        EXPECT_EQ(missed, QStringList());
        EXPECT_EQ(forth.size(), controls.size());
        QList<QWidget*> reversed{forth.front()};
        for (qsizetype i = forth.size() - 1; i > 0; --i)
            reversed << forth[i];
        EXPECT_EQ(back, reversed);
        if (window != form.get()) delete window;
    }
}

// Every caption of a dialog, a button's or a field's, has an access key of
// its own in that dialog, and the key of a field's caption takes the focus
// there: in English and in each translation.
TEST_F(AccessTest, EveryCaptionOfTheDialogsHasAnAccessKeyOfItsOwn) {
    for (const char* language : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(language);
        ScopedEnv env;
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.unset(name);
        env.set("LANG", language);
        installtranslations();
        checkaccesskeys();
        delete ProjectsWindow::instance();
        delete ReportsWindow::instance();
        delete fConfig::instance();
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
}

void AccessTest::checkaccesskeys() {
    const std::tuple<const char*, std::function<QWidget*()>, QStringList> dialogs[] = {
        {"Preferences",
         [] {
             fConfig::openpreferences();
             return fConfig::instance();
         },
         {"tLogfilepath", "tdaystokeep", "tautosave", "tmintime", "tmaxrecs", "cPrefSortOrder",
          "exclusionname1", "tawayminutes", "taskafter", "presentname1"}},
        {"Reports", [this] { return reports(); }, {"cRange", "tFrom", "tTo", "cGroup", "cMachine"}},
        {"Projects",
         [] {
             ProjectsWindow::openprojects();
             return ProjectsWindow::instance();
         },
         {"UncategorisedList"}},
    };
    for (const auto& [name, open, captioned] : dialogs) {
        SCOPED_TRACE(name);
        QWidget* window = open();
        ASSERT_NE(window, nullptr);
        activate(window);
        QStringList captions, fields;
        QHash<QChar, QString> keys;
        const auto caption = [&](const QString& text) {
            const QChar key = accesskey(text);
            EXPECT_FALSE(key.isNull()) << text.toStdString();
            if (key.isNull()) return;
            EXPECT_FALSE(keys.contains(key))
                << text.toStdString() << " and " << keys.value(key).toStdString();
            keys.insert(key, text);
        };
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (!b->text().isEmpty() && b->objectName() != "bNewRule") caption(b->text());
        for (QTabBar* t : window->findChildren<QTabBar*>())
            for (int i = 0; i < t->count(); ++i)
                caption(t->tabText(i));
        for (QLabel* l : window->findChildren<QLabel*>()) {
            if (!l->buddy()) continue;
            caption(l->text());
            fields << l->buddy()->objectName();
            if (!l->buddy()->isEnabled()) continue;
            QTest::keyClick(window, accesskey(l->text()).toLatin1(), Qt::AltModifier);
            EXPECT_EQ(QApplication::focusWidget(), l->buddy()) << l->text().toStdString();
        }
        for (const QString& field : captioned)
            EXPECT_TRUE(fields.contains(field)) << field.toStdString() << " has no caption";
        window->close();
    }
}

// A screen reader hears what the grid, the clock, the chart and the
// timeline are and what they show, the clock as recording is suspended and
// woken up again.
TEST_F(AccessTest, AScreenReaderHearsTheGridTheClockTheChartAndTheTimeline) {
    EXPECT_EQ(reader(form->Grid1)->text(QAccessible::Name), "Tasks");
    EXPECT_TRUE(
        reader(form->Grid1)->text(QAccessible::Description).startsWith("The task database"));
    const auto clock = [this](QAccessible::Text t) {
        const QString open = reader(form->popen)->text(t);
        EXPECT_EQ(reader(form->pclosed)->text(t), open) << "the blink's picture says the same";
        return open;
    };
    EXPECT_EQ(clock(QAccessible::Name), "Clock: recording");
    form->togglesuspend();
    EXPECT_EQ(clock(QAccessible::Name), "Clock: recording suspended");
    EXPECT_EQ(clock(QAccessible::Description), "Nothing is recorded until Wake up (Ctrl+U)");
    form->togglesuspend();
    EXPECT_EQ(clock(QAccessible::Name), "Clock: recording");

    ReportsWindow* w = reports();
    EXPECT_EQ(reader(w->chart)->text(QAccessible::Name), "Chart of the days");
    EXPECT_EQ(reader(w->chart)->text(QAccessible::Description),
              "The time of each day from Dec 21 to Dec 27, stacked: editor 1 hr 30 mins, mail 10 "
              "mins. Total 1 hr 40 mins; the longest day Dec 21 with 1 hr.");
    w->cRange->setCurrentIndex(5); // last month: nothing
    EXPECT_EQ(reader(w->chart)->text(QAccessible::Description),
              "No time recorded from Nov 1 to Nov 30");

    w->cRange->setCurrentIndex(0);
    w->tabs->setCurrentWidget(w->timeline);
    QAccessibleInterface* timeline = reader(w->timeline->timeline);
    EXPECT_EQ(timeline->text(QAccessible::Name), "Timeline");
    EXPECT_EQ(timeline->text(QAccessible::Description),
              "Tue Dec 22 from 09:00 to 12:00: 3 entries on 1 machine, 1 hr 40 mins of work and "
              "1 hr away. The arrows move along the bars; the list of spans holds the same");
}
