// The preferences dialog, driven through its real controls.
#include "core/sorting.h"
#include "platform/profile.h"
#include "settings/settings.h"
#include "support/fixture.h"
#include "windows/preferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <vector>

// Tests open the dialog, find its controls by object name and send them events; view stands for
// the main window and answers the dialog's questions. TearDown closes a dialog that a test left
// open and lets its deletion run before the environment is put back, so none lives on into the
// next test.
class PreferencesTest : public ZarnTest {
  protected:
    void SetUp() override {
        ZarnTest::SetUp();
        // The Autoload button looks into the autostart directories: keep them here.
        saved_ = {qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_CONFIG_DIRS")};
        qputenv("XDG_CONFIG_HOME", path("home").toUtf8());
        qputenv("XDG_CONFIG_DIRS", path("sys").toUtf8());
    }
    void TearDown() override {
        // There is no instance when the test has already closed its dialog and let it be deleted.
        if (fConfig* d = fConfig::instance()) d->close();
        settle();
        qputenv("XDG_CONFIG_HOME", saved_.first);
        qputenv("XDG_CONFIG_DIRS", saved_.second);
        ZarnTest::TearDown();
    }

    // The second call is needed because processEvents alone may leave objects given to deleteLater
    // in place, and a closed dialog would then still exist for the checks that follow.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    fConfig* open() {
        fConfig::openpreferences();
        return fConfig::instance();
    }
    // Needs an open dialog. If it has no control of type T under this name, the test fails with
    // the name and the result is null.
    template <class T> T* get(const QString& name) {
        T* w = fConfig::instance()->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QLineEdit* edit(const QString& name) { return get<QLineEdit>(name); }
    // The field loses the focus to the next control.
    static void leave(QWidget* w) {
        // The event is sent straight to the control, so its handler has run when this returns, and
        // no other control has to take the focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }
    // Sends a key press for each character, as a user's typing would, so that QLineEdit reports
    // the text as edited; setText does not. An empty text leaves only the clearing.
    static void type(QLineEdit* e, const QString& text) {
        e->clear();
        for (QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(e, &key);
        }
    }
    static void press(QWidget* w, int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Only the double click itself is sent, without the press and release that come with it from a
    // real mouse.
    static void doubleclick(QWidget* w) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent e(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Only visible windows count, as a closed dialog stays among the top-level widgets until it is
    // deleted. Each match adds 1 through the bool.
    static int openwindows() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->objectName() == "fConfig" && w->isVisible();
        return n;
    }
    // The answer must be ready before the click, because the question whether to keep the settings
    // is asked within it. Afterwards the dialog is gone, and open() is needed before a control can
    // be used again.
    void accept(Answer answer) {
        view.answers = {answer};
        get<QPushButton>("bsaveconfig")->click();
        settle();
    }
    // A key missing from the file reads as absent, which keeps it apart from an empty value.
    QString inivalue(const char* section, const char* key) {
        return profilestring(inipath(), section, key, "absent");
    }

    // The values from before the test: XDG_CONFIG_HOME first, XDG_CONFIG_DIRS second.
    std::pair<QByteArray, QByteArray> saved_;
};

// Opening returns while the dialog stays on the screen, so the program's timers go on, and a
// second opening gives the window that is already there.
TEST_F(PreferencesTest, OneWindowThatLetsTimersRun) {
    fConfig* first = open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Zarn Preferences");
    EXPECT_EQ(open(), first);
    EXPECT_EQ(openwindows(), 1);

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    QElapsedTimer elapsed;
    elapsed.start();
    // The time limit turns a timer that does not run into a failure instead of an endless loop.
    while (ticks < 3 && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(fConfig::instance(), first);

    // Closed but not yet deleted: the next opening is a new dialog.
    first->close();
    fConfig* second = open();
    // The first dialog still exists here, as settle has not been called, so a different address
    // really means a different object.
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->isVisible());
}

// The settings are set before the dialog opens, since it fills its fields from them then. Opening
// may bring the main window's list up to date, but must neither sort nor touch the caption for
// undo.
TEST_F(PreferencesTest, OpeningShowsTheSettingsAndRefillsTheLists) {
    logfilepath = " /data/Logs/ ";
    daystokeep = 3;
    mintime = -2;
    autosavetime = 10;
    maxrecords = 200;
    soundon = 2; // from an edited settings file
    makebackup = 0;
    expertmode = 1;
    sortorder = "N";
    exclusions[1] = "/usr/bin/xterm";
    view.undocaption = "&Undo delete";
    open();
    EXPECT_EQ(edit("tLogfilepath")->text(), "/data/Logs/");
    EXPECT_EQ(edit("tdaystokeep")->text(), "3");
    EXPECT_EQ(edit("tmintime")->text(), "-2");
    EXPECT_EQ(edit("tautosave")->text(), "10");
    EXPECT_EQ(edit("tmaxrecs")->text(), "200");
    EXPECT_TRUE(get<QCheckBox>("tsoundon")->isChecked());
    EXPECT_FALSE(get<QCheckBox>("tmakebackup")->isChecked());
    EXPECT_TRUE(get<QCheckBox>("tExpertmode")->isChecked());
    EXPECT_EQ(edit("exclusionname1")->text(), "/usr/bin/xterm");
    EXPECT_EQ(edit("exclusionname10")->text(), "");
    QComboBox* list = get<QComboBox>("cPrefSortOrder");
    QStringList captions;
    for (int i = 0; i < list->count(); ++i)
        captions << list->itemText(i);
    EXPECT_EQ(captions, (QStringList{"Shortest", "Longest", "Oldest", "Newest", "Application",
                                     "Task title"}));
    // Index 3 is Newest, the entry for the order N.
    EXPECT_EQ(list->currentIndex(), 3);
    EXPECT_EQ(view.sortindex, 3);
    EXPECT_TRUE(view.calls.isEmpty()) << view.calls.join(", ").toStdString(); // no sort, no redraw
    EXPECT_EQ(view.undocaption, "&Undo delete");
    // The grid still counts as sorted: only a changed order may alter that, and only when the
    // dialog closes.
    EXPECT_EQ(sortstate, 2);
}

TEST_F(PreferencesTest, MaximumTasksIsLimitedWhenLeft) {
    // The number at the start of the text is rounded and then kept within 1 to 255. Halves go to
    // the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Reading stops at the first character
    // that does not fit, so 42xyz gives 42, while abc gives 0, which is raised to 1.
    const std::vector<std::pair<QString, int>> cases = {
        {"300", 255},  {"0", 1},       {"-5", 1},  {"abc", 1},      {"99999", 255},
        {"", 1},       {"2.5", 2},     {"3.5", 4}, {"  42xyz", 42}, {QString(5000, '9'), 255},
        {"-99999", 1}, {"\x01\x02", 1}};
    open();
    QLineEdit* field = edit("tmaxrecs");
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.left(20).toStdString());
        field->setText(text);
        leave(field);
        EXPECT_EQ(maxrecords, expected);
        // The number kept also replaces the typed text, so the field shows what applies.
        EXPECT_EQ(field->text(), QString::number(expected));
    }
}

TEST_F(PreferencesTest, NumbersOnAcceptAreRoundedAndKeptToSixteenBits) {
    // Reading and rounding go as for the maximum of tasks, but the range is -32768 to 32767. So
    // 32767.5 would round to 32768 and stays at 32767, -2.5 goes to the even -2, and 1e3 gives 1
    // because an exponent is not read.
    const std::vector<std::pair<QString, int>> cases = {
        {"7", 7},           {"-5", -5},     {"abc", 0}, {"99999", 32767},
        {"-99999", -32768}, {"2.5", 2},     {"3.5", 4}, {"2.51", 3},
        {"-2.5", -2},       {" 12abc", 12}, {".6", 1},  {QString(5000, '9'), 32767},
        {"\t\x01", 0},      {"+8", 8},      {"1e3", 1}, {"32767.5", 32767}};
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.left(20).toStdString());
        // Accept closes the dialog, so each case needs a new one.
        open();
        for (const char* name : {"tdaystokeep", "tautosave", "tmintime"})
            edit(name)->setText(text);
        accept(Answer::No);
        EXPECT_EQ(daystokeep, expected);
        EXPECT_EQ(autosavetime, expected);
        EXPECT_EQ(mintime, expected);
    }
}

// Checks the layout with the real font sizes: each control lies inside its parent, texts fit their
// labels and boxes, neighbours in a row keep apart, and number fields have room for their widest
// values.
TEST_F(PreferencesTest, EveryTextShowsWholeAtItsOwnSize) {
    fConfig* d = open();
    QList<QWidget*> controls;
    // Only direct children of the dialog and of its picture boxes are taken; widgets that Qt
    // builds inside a control are not placed by the dialog.
    for (QWidget* w : d->findChildren<QWidget*>())
        if (w->parentWidget() == d || w->parentWidget()->objectName().startsWith("Picture"))
            controls << w;
    for (QWidget* w : controls) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())); // inside the window
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
            // As drawn: an access key's ampersand is not.
            EXPECT_GE(l->width(),
                      QFontMetrics(l->font()).size(Qt::TextShowMnemonic, l->text()).width());
            // The bold captions all keep the size they were given.
            if (l->font().bold()) {
                EXPECT_EQ(l->font().pointSizeF(), 9.75);
            }
        }
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            EXPECT_GE(c->width(), c->sizeHint().width());
        }
    }
    // No text runs into the one beside it.
    for (QWidget* a : controls)
        for (QWidget* b : controls) {
            const QRect ra = a->geometry(), rb = b->geometry();
            // The height two controls have in common, negative if one lies wholly below the other.
            // They count as one row when it is more than half the lower control's height: with
            // heights of 20 and 12, 7 shared pixels are enough and 6 are not.
            const int shared = std::min(ra.bottom(), rb.bottom()) - std::max(ra.top(), rb.top());
            // Geometry is relative to the parent, so only controls of the same parent can be
            // compared.
            if (a != b && a->parentWidget() == b->parentWidget() &&
                2 * shared > std::min(ra.height(), rb.height())) {
                EXPECT_FALSE(ra.intersects(rb))
                    << a->objectName().toStdString() << " and " << b->objectName().toStdString();
            }
        }
    // A number field shows its widest value whole, from its first digit.
    for (const char* name :
         {"tdaystokeep", "tautosave", "tmintime", "tmaxrecs", "tawayminutes", "taskafter"})
        for (const QString value : {"32767", "-32768"}) {
            SCOPED_TRACE(name + (" " + value).toStdString());
            QLineEdit* e = edit(name);
            e->setText(value); // the cursor after its last digit
            e->grab();         // drawn, which scrolls a text that does not fit
            // Near the left edge lies the first digit in view. Had the text scrolled to show the
            // cursor at its end, the position there would be greater than 0.
            EXPECT_EQ(e->cursorPositionAt(QPoint(e->rect().left() + 5, e->height() / 2)), 0);
        }
}

TEST_F(PreferencesTest, LogfileLocationAppliesWhenLeft) {
    // Blanks at the ends go and a closing slash is added where there is none. Characters that
    // would break the settings file are replaced: the newline becomes a blank and the quote a
    // slash, so the sixth case ends as /tmp/a b/c/. An empty field means the Windows directory
    // itself.
    const std::vector<std::pair<QString, QString>> cases = {
        {"/tmp/Logs", "/tmp/Logs/"},
        {"  /a b/c  ", "/a b/c/"},
        {"/x/", "/x/"},
        {"", windir + "/"},
        {"   ", windir + "/"},
        {"/tmp/a\nb\"c", "/tmp/a b/c/"},
        // Relative, as start-up reads it: in the Windows directory, wherever the program started.
        {"logs", windir + "/logs/"},
        {" logs/sub ", windir + "/logs/sub/"}};
    open();
    QLineEdit* field = edit("tLogfilepath");
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        field->setText(text);
        leave(field);
        EXPECT_EQ(logfilepath, expected);
        EXPECT_EQ(field->text(), expected);
    }
}

// A field takes effect when it is left, and Cancel does not take that back; it only skips the
// copying of the other fields and the question about saving.
TEST_F(PreferencesTest, CancelKeepsTheLeftFieldsForTheRunOnly) {
    logfilepath = path("old") + "/";
    soundon = 0;
    // Saved first, so that the file holds old values which the last checks can tell from the new
    // ones.
    savesettings();
    open();
    edit("tLogfilepath")->setText("/new/place");
    leave(edit("tLogfilepath"));
    get<QCheckBox>("tsoundon")->setChecked(true);
    leave(get<QCheckBox>("tsoundon"));
    edit("tdaystokeep")->setText("9"); // not left: copied by Accept only
    get<QPushButton>("bcancelconfig")->click();
    settle();
    EXPECT_EQ(fConfig::instance(), nullptr);
    EXPECT_EQ(logfilepath, "/new/place/");
    EXPECT_EQ(soundon, 1);
    // The 9 stood only in the field, so the setting is still as it was.
    EXPECT_EQ(daystokeep, 0);
    EXPECT_TRUE(view.boxes.isEmpty());
    EXPECT_EQ(inivalue("database", "logfilepath"), path("old") + "/");
    EXPECT_EQ(inivalue("config", "sound"), "0");
}

// No keeps the accepted values for this run without writing a file; Yes, in the second round,
// writes them.
TEST_F(PreferencesTest, AcceptCopiesTheFieldsAndAsksToMakeThemPermanent) {
    open();
    edit("tdaystokeep")->setText("9");
    edit("tmintime")->setText("3");
    get<QCheckBox>("tmakebackup")->setChecked(true);
    get<QCheckBox>("tExpertmode")->setChecked(false);
    // The leading blank and the capitals must come through unchanged, in the setting as well as in
    // the file.
    type(edit("exclusionname1"), " /opt/Mixed/Case");
    type(edit("exclusionname4"), "/usr/bin/late");
    accept(Answer::No);
    EXPECT_EQ(fConfig::instance(), nullptr);
    ASSERT_EQ(view.boxes.size(), 1);
    EXPECT_EQ(view.boxes[0].text, "Make these settings permanent?");
    EXPECT_EQ(view.boxes[0].title, "Zarn Configuration");
    EXPECT_EQ(view.boxes[0].buttons, Buttons::YesNo);
    EXPECT_EQ(view.boxes[0].icon, Icon::Question);
    EXPECT_EQ(daystokeep, 9);
    EXPECT_EQ(mintime, 3);
    EXPECT_EQ(makebackup, 1);
    EXPECT_EQ(expertmode, 0);
    EXPECT_EQ(exclusions[1], " /opt/Mixed/Case");
    EXPECT_EQ(exclusions[2], "");
    EXPECT_EQ(exclusions[4], "/usr/bin/late"); // not moved together
    EXPECT_FALSE(QFile::exists(inipath()));

    open();
    edit("tmintime")->setText("4");
    accept(Answer::Yes);
    EXPECT_EQ(inivalue("database", "mintime"), "4");
    // Accepted with No in the first round and not typed again: Yes saves the settings as they now
    // stand, not just the latest change.
    EXPECT_EQ(inivalue("database", "daystokeep"), "9");
    EXPECT_EQ(inivalue("exclusions", "exclusion1"), " /opt/Mixed/Case");
}

// The away settings stand in a column of their own, right of every field
// that was there before; Accept takes them, and tells the absence service
// the finest idle time the rule now asks about.
TEST_F(PreferencesTest, TheAwaySettingsStandBesideTheOthersAndAcceptTakesThem) {
    awayminutes = 7;
    presentprograms[1] = "/usr/bin/mpv";
    fConfig* d = open();
    const QStringList away = {"Label12",   "tawayminutes", "Label13", "Label14", "Label16",
                              "taskafter", "Label17",      "Label18", "Picture2"};
    // Starting from the dialog's two edges, right moves to the farthest right edge of the older
    // controls and left to the nearest left edge of the away ones. The column stands apart if left
    // ends up greater.
    int right = 0, left = d->width();
    for (QWidget* w : d->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (away.contains(w->objectName()))
            left = std::min(left, w->x());
        else
            right = std::max(right, w->geometry().right());
    EXPECT_GT(left, right);
    EXPECT_EQ(edit("tawayminutes")->text(), "7");
    EXPECT_EQ(edit("taskafter")->text(), "10");
    EXPECT_EQ(edit("presentname1")->text(), "/usr/bin/mpv");
    EXPECT_EQ(edit("presentname10")->text(), "");

    // A negative number of minutes ends as 0, which turns the rule off.
    edit("tawayminutes")->setText("-4");
    type(edit("presentname1"), "");
    // Each quote becomes a slash, as in the log file's location, which gives /usr/bin//mpv/.
    type(edit("presentname2"), "/usr/bin/\"mpv\"");
    accept(Answer::No);
    EXPECT_EQ(awayminutes, 0);
    EXPECT_EQ(presentprograms[1], "");
    EXPECT_EQ(presentprograms[2], "/usr/bin//mpv/");
    EXPECT_EQ(absence.limit, 30); // the rule of idle time is off: one tick

    open();
    edit("tawayminutes")->setText("1.5");
    edit("taskafter")->setText("0");
    accept(Answer::Yes);
    // The half goes to the even neighbour here too.
    EXPECT_EQ(awayminutes, 2);
    EXPECT_EQ(inivalue("away", "awayminutes"), "2");
    // Unlike the maximum of tasks, this setting may be 0 and is saved as such.
    EXPECT_EQ(askafter, 0);
    EXPECT_EQ(inivalue("away", "askafter"), "0");
    EXPECT_EQ(inivalue("away", "present2"), "/usr/bin//mpv/");
}

// Enter accepts the dialog while the field still holds the focus. The test sends no focus-out
// event, so the text must be applied on the way.
TEST_F(PreferencesTest, EnterAppliesTheFieldThatHoldsTheFocus) {
    sortorder = "O";
    open();
    QLineEdit* location = edit("tLogfilepath");
    location->setFocus();
    location->setText("/typed/dir");
    press(location, Qt::Key_Return);
    settle();
    EXPECT_EQ(fConfig::instance(), nullptr);
    EXPECT_EQ(logfilepath, "/typed/dir/");
    // The question about saving was asked, so Enter took the same way as the Accept button.
    EXPECT_EQ(view.boxes.size(), 1);

    open();
    QComboBox* list = get<QComboBox>("cPrefSortOrder");
    list->setFocus();
    list->setCurrentIndex(0);
    // Drops the calls made so far, so that the list below holds only what Enter caused.
    view.calls.clear();
    press(list, Qt::Key_Enter);
    settle();
    EXPECT_EQ(sortorder, "S");
    // The choice reaches the main window first; the grid is marked unsorted at closing, because S
    // is no longer the order O the dialog opened with.
    EXPECT_EQ(view.calls, (QStringList{"selectsortchoice 0", "setsortstate 0"}));

    // Enter on a button presses that button.
    open();
    get<QPushButton>("bcancelconfig")->setFocus();
    press(get<QPushButton>("bcancelconfig"), Qt::Key_Return);
    settle();
    EXPECT_EQ(fConfig::instance(), nullptr);
    // Still the two questions of the accepted dialogs: Enter on Cancel asked nothing, while
    // accepting would have made it three.
    EXPECT_EQ(view.boxes.size(), 2);
}

// The new order goes to the main window as soon as the list is left, but the sort state waits for
// the closing, which compares the order with the one at opening.
TEST_F(PreferencesTest, SortOrderGoesToTheMainWindowAndClosingMarksUnsorted) {
    sortorder = "O";
    open();
    QComboBox* list = get<QComboBox>("cPrefSortOrder");
    list->setCurrentIndex(4);
    EXPECT_EQ(sortorder, "O"); // only leaving the list applies it
    leave(list);
    EXPECT_EQ(sortorder, "A");
    EXPECT_EQ(view.calls, QStringList{"selectsortchoice 4"});
    EXPECT_EQ(sortstate, 2);
    // Cancel does not bring the old order back, so the grid has to be marked unsorted in this case
    // as well.
    get<QPushButton>("bcancelconfig")->click();
    settle();
    EXPECT_EQ(view.calls, (QStringList{"selectsortchoice 4", "setsortstate 0"}));
    EXPECT_EQ(sortstate, 0);

    // Chosen and chosen back: the order is as it was, and so is the grid.
    sortstate = Sorted;
    view.calls.clear();
    open();
    list = get<QComboBox>("cPrefSortOrder");
    // The dialog opened with the order A, index 4. Moving to 1 and back to 4 sends both choices to
    // the main window, yet the order at closing equals the one at opening.
    list->setCurrentIndex(1);
    leave(list);
    list->setCurrentIndex(4);
    leave(list);
    fConfig::instance()->close();
    settle();
    EXPECT_EQ(view.calls, (QStringList{"selectsortchoice 1", "selectsortchoice 4"}));
    EXPECT_EQ(sortstate, 2);
}

// Exclusions can be added elsewhere in the program while the dialog is open. Fields that were not
// edited follow them, and an edited one keeps its text.
TEST_F(PreferencesTest, ExclusionsAddedMeanwhileShowUnlessTheFieldWasEdited) {
    exclusions[1] = "/usr/bin/a";
    open();
    type(edit("exclusionname3"), "/mine");
    exclusions[2] = "/usr/bin/b";
    // This one lands in the very slot whose field is being edited, so the two compete for it on
    // Accept.
    exclusions[3] = "/usr/bin/c";
    fConfig::exclusionschanged();
    EXPECT_EQ(edit("exclusionname2")->text(), "/usr/bin/b");
    EXPECT_EQ(edit("exclusionname3")->text(), "/mine");
    accept(Answer::No);
    EXPECT_EQ(exclusions[1], "/usr/bin/a");
    EXPECT_EQ(exclusions[2], "/usr/bin/b");
    // Neither the exclusion added meanwhile nor what was typed is lost.
    EXPECT_EQ(exclusions[3], "/usr/bin/c");
    // Slot 3 was taken meanwhile, so the typed text goes to slot 4, which is empty.
    EXPECT_EQ(exclusions[4], "/mine");
    fConfig::exclusionschanged(); // no dialog open: nothing happens
}

TEST_F(PreferencesTest, ExclusionFieldSelectsItsTextOnFocus) {
    exclusions[5] = "/usr/bin/old";
    open();
    QLineEdit* field = edit("exclusionname5");
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(field, &in);
    // Pending events are handled first, so that a selection put off until after the focus event
    // has also been made.
    QCoreApplication::processEvents();
    EXPECT_EQ(field->selectedText(), "/usr/bin/old");
}

TEST_F(PreferencesTest, IconDoubleClickPlaysTheSoundOnlyWhenSoundIsOn) {
    soundon = 1;
    open();
    doubleclick(get<QLabel>("popen"));
    EXPECT_EQ(sound.played, QStringList{"veldmark.wav"});
    soundon = 0;
    doubleclick(get<QLabel>("popen"));
    // The count stays at 1: with sound off the second double click adds nothing.
    EXPECT_EQ(sound.played.size(), 1);
    // The double click must not switch the setting itself.
    EXPECT_EQ(soundon, 0);
}

// The button goes by the files: it vanishes after a successful write, stays hidden when the dialog
// is opened again, and is greyed under a shell that offers no way to autoload.
TEST_F(PreferencesTest, AutoloadButtonFollowsTheDesktop) {
    ownexe = "/opt/zarn/zarn";
    open();
    QPushButton* autoload = get<QPushButton>("bAutoload");
    EXPECT_TRUE(autoload->isVisibleTo(fConfig::instance()));
    EXPECT_TRUE(autoload->isEnabled());
    autoload->click();
    // isVisibleTo tells whether the button would show along with its dialog, so the result depends
    // on the button's own state and not on the window's.
    EXPECT_FALSE(autoload->isVisibleTo(fConfig::instance()));
    EXPECT_TRUE(QFile::exists(path("home/autostart/zarn.desktop")));
    fConfig::instance()->close();
    settle();
    open();
    EXPECT_FALSE(get<QPushButton>("bAutoload")->isVisibleTo(fConfig::instance()));
    fConfig::instance()->close();
    settle();

    // A write that fails leaves the button as it was and says nothing.
    QDir(path("home")).removeRecursively();
    writeall("home", "a file where the directory belongs");
    open();
    autoload = get<QPushButton>("bAutoload");
    autoload->click();
    EXPECT_TRUE(autoload->isVisibleTo(fConfig::instance()));
    EXPECT_TRUE(view.boxes.isEmpty());
    fConfig::instance()->close();
    settle();

    writeall("system.ini", "[boot]\r\nshell=other.exe\r\n");
    // The setting in memory is given the same shell as the file, since this test does not read the
    // system settings again.
    shellname = "OTHER.EXE";
    open();
    autoload = get<QPushButton>("bAutoload");
    EXPECT_TRUE(autoload->isVisibleTo(fConfig::instance()));
    // Greyed, not hidden: the button remains in sight but cannot be pressed.
    EXPECT_FALSE(autoload->isEnabled());
}

TEST_F(PreferencesTest, AnyTextGivesDefinedSettings) {
    // Control characters, a quote and a line break within some 40,000 characters, with no number
    // at the start.
    const QString junk = QString(20000, QChar(0x7)) + "\"\r\n" + QString(20000, 'x');
    open();
    for (QLineEdit* e : fConfig::instance()->findChildren<QLineEdit*>())
        e->setText(junk);
    // These two settings are applied when their fields are left; the other fields are taken by
    // Accept.
    leave(edit("tLogfilepath"));
    leave(edit("tmaxrecs"));
    accept(Answer::Yes);
    EXPECT_TRUE(logfilepath.endsWith('/'));
    EXPECT_FALSE(logfilepath.contains('\n'));
    // Text without a number reads as 0, which is raised to the least maximum of 1, while the days
    // to keep may stay 0.
    EXPECT_EQ(maxrecords, 1);
    EXPECT_EQ(daystokeep, 0);
    // A line break let through would split the value in the settings file, and its rest would be
    // read as a line of its own.
    EXPECT_FALSE(exclusions[10].contains('\n'));
    // The settings file still reads back whole.
    loadsettings();
    EXPECT_EQ(maxrecords, 1);
    EXPECT_EQ(sortorder, "O");
}
