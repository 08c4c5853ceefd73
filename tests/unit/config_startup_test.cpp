// The splash and About window, driven through the real window.
#include "support/fixture.h"
#include "windows/startupwindow.h"
#include "windows/widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <vector>

// Tests the window that serves both as start-up splash and as About box, reading only what its
// child widgets show. SetUp points ownexe at a program file with a known date. Each test opens the
// window with showsplash() or openabout(), finds it among the application's top-level widgets and
// looks up its labels and button by object name. Time comes from the fixture's fake clock, moved
// by hand, and sounds are recorded in a list. ZARN_SPLASH_MS sets the splash's minimum time; tests
// change it freely because TearDown writes back the value saved in SetUp.
class StartupTest : public ZarnTest {
  protected:
    void SetUp() override {
        ZarnTest::SetUp();
        saved_ = qgetenv("ZARN_SPLASH_MS");
        ownexe = path("zarn");
        writeall("zarn", "program");
        QFile exe(ownexe);
        ASSERT_TRUE(exe.open(QIODevice::ReadWrite));
        // Shown as "04/03/26 05:06": day before month, seconds dropped. Day and month differ, so
        // swapping them would fail the tests.
        ASSERT_TRUE(exe.setFileTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)),
                                    QFileDevice::FileModificationTime));
    }
    void TearDown() override {
        // windows() delivers pending deferred deletes before it lists, so a window already due for
        // deletion is not deleted a second time here.
        for (QWidget* w : windows())
            delete w;
        qputenv("ZARN_SPLASH_MS", saved_);
        ZarnTest::TearDown();
    }

    static QList<QWidget*> windows() {
        // A window closed with deleteLater() stays a top-level widget until this event is
        // delivered, and without it would still be counted. Pointers to closed windows may dangle
        // after this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QWidget*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "Startup") found << w;
        return found;
    }
    static QWidget* about() {
        const QList<QWidget*> all = windows();
        // Null for no window and also for several, so a non-null result proves there is exactly
        // one.
        return all.size() == 1 ? all.front() : nullptr;
    }
    template <class T> static T* get(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void doubleclick(QWidget* w) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent e(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        // sendEvent() returns after the handler has run, so callers can check the effect on the
        // next line.
        QApplication::sendEvent(w, &e);
    }
    // What a user sees in the window.
    static QStringList content(QWidget* w) {
        // isVisibleTo() asks whether the child would show if the window did, so the result does
        // not depend on the window being on screen. The order matters: callers use mid(3) to pick
        // the button and the two icons.
        return {w->windowTitle(),
                get<QLabel>(w, "splashtitle")->text(),
                get<QLabel>(w, "fileinfo")->text(),
                get<QPushButton>(w, "bAboutContinue")->isVisibleTo(w) ? "continue" : "-",
                get<QLabel>(w, "pclosed")->isVisibleTo(w) ? "closed" : "-",
                get<QLabel>(w, "popen")->isVisibleTo(w) ? "open" : "-"};
    }

    QByteArray saved_;
};

TEST_F(StartupTest, SplashStaysUntilTheMinimumTimeAndKeepsEventsRunning) {
    qputenv("ZARN_SPLASH_MS", "300");
    soundon = 1;
    Startup* splash = Startup::showsplash();
    QPointer<Startup> alive(splash);
    EXPECT_EQ(content(splash),
              (QStringList{"Zarn", "ZARN\n1.2\n", "04/03/26 05:06", "-", "closed", "open"}));
    // Sound is on, yet showing the splash plays nothing.
    EXPECT_TRUE(sound.played.isEmpty());
    splash->close(); // no Continue and no system menu: only the start-up closes it
    EXPECT_TRUE(splash->isVisible());
    splash->hideclosed();
    EXPECT_EQ(content(splash).mid(3), (QStringList{"-", "-", "open"}));

    int ticks = 0;
    QTimer sampling;
    QObject::connect(&sampling, &QTimer::timeout, [&] { ++ticks; });
    sampling.start(1);
    std::vector<bool> shown;
    // Both shots can fire only while finish() runs events. With a minimum of 300 ms, the first
    // brings the fake clock to 200 ms, too early to close; the second brings it to 400 ms, and
    // finish() may return.
    QTimer::singleShot(0, [&] {
        shown.push_back(splash->isVisible());
        clock.advance(0.2);
    });
    QTimer::singleShot(60, [&] {
        shown.push_back(splash->isVisible());
        clock.advance(0.2);
    });
    const double before = clock.monotonic();
    splash->finish();
    EXPECT_EQ(shown, (std::vector<bool>{true, true}));
    // Two steps of 0.2 s: finish() returned only after both shots had run.
    EXPECT_NEAR(clock.monotonic() - before, 0.4, 1e-6);
    EXPECT_GT(ticks, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(aboutmode, 0);
}

TEST_F(StartupTest, SplashLongShownClosesAtOnce) {
    qputenv("ZARN_SPLASH_MS", "5000");
    Startup* splash = Startup::showsplash();
    // Six seconds on the fake clock exceed the minimum of 5000 ms, so finish() has nothing left to
    // wait for; the real timer below confirms it.
    clock.advance(6);
    QElapsedTimer real;
    real.start();
    splash->finish();
    EXPECT_LT(real.elapsed(), 1000);
    EXPECT_TRUE(windows().isEmpty());
}

TEST_F(StartupTest, AboutShowsTheSameContentEachTimeAndContinueCloses) {
    soundon = 1;
    Startup::openabout();
    EXPECT_EQ(aboutmode, 1);
    QWidget* w = about();
    ASSERT_NE(w, nullptr);
    const QStringList first = content(w);
    EXPECT_EQ(first, (QStringList{"About Zarn", "ZARN\n1.2\n", "04/03/26 05:06", "continue", "-",
                                  "open"}));
    Startup::openabout(); // already open: only brought to the front
    EXPECT_EQ(windows().size(), 1);
    get<QPushButton>(w, "bAboutContinue")->click();
    // Hidden top-level widgets would be listed too, so an empty list means the window is gone and
    // w must not be used again.
    EXPECT_TRUE(windows().isEmpty());

    Startup::openabout();
    ASSERT_NE(about(), nullptr);
    EXPECT_EQ(content(about()), first);
    EXPECT_TRUE(sound.played.isEmpty());
}

TEST_F(StartupTest, AboutSaysWhereTheActiveWindowComesFromAndTheSplashDoesNot) {
    // Qualified because this class's own windows() hides the fixture's member of that name. The
    // markup in the text must appear literally, hence the plain text check.
    ZarnTest::windows.statustext =
        "GNOME Shell: waiting for the next login to enable <b>Zarn</b>'s "
        "extension; only programs that run through X11 (Xwayland) are seen";
    Startup::openabout();
    ASSERT_NE(about(), nullptr);
    const auto* said = get<QLabel>(about(), "windowsource");
    EXPECT_TRUE(said->isVisibleTo(about()));
    EXPECT_EQ(said->text(), ZarnTest::windows.statustext);
    EXPECT_EQ(said->textFormat(), Qt::PlainText);
    // All of it within the window, above the Continue button.
    EXPECT_LE(said->heightForWidth(said->width()), said->height());
    EXPECT_LE(said->geometry().bottom(),
              get<QPushButton>(about(), "bAboutContinue")->geometry().top());
    about()->close();

    // With no minimum time, finish() returns although nothing moves the fake clock.
    qputenv("ZARN_SPLASH_MS", "0");
    aboutmode = 0;
    Startup* splash = Startup::showsplash();
    EXPECT_FALSE(get<QLabel>(splash, "windowsource")->isVisibleTo(splash));
    splash->finish();
}

// About says what away time is told by, or that it cannot be told; the
// splash says nothing of it.
TEST_F(StartupTest, AboutSaysWhetherAwayTimeCanBeDetected) {
    // Names are joined by commas and limits follow after "; but "; with no names, a fixed sentence
    // appears instead.
    const struct {
        QStringList names, limits;
        QString text;
    } cases[] = {
        {{}, {}, "Away time cannot be detected on this desktop (only sleep, by the clock)."},
        {{"x11-sync", "x11-screensaver", "logind", "clock"},
         {},
         "Away time from: x11-sync, x11-screensaver, logind, clock"},
        {{"ext-idle-notify", "clock"},
         {"ext-idle-notify: no idle time while a program inhibits idleness"},
         "Away time from: ext-idle-notify, clock; but ext-idle-notify: no idle time while a "
         "program inhibits idleness"},
    };
    for (const auto& [names, limits, text] : cases) {
        absence.names = names;
        absence.cannot = limits;
        Startup::openabout();
        ASSERT_NE(about(), nullptr);
        const auto* said = get<QLabel>(about(), "awaysource");
        EXPECT_TRUE(said->isVisibleTo(about()));
        EXPECT_EQ(said->text(), text);
        EXPECT_EQ(said->textFormat(), Qt::PlainText);
        // All of it within its place, above the Continue button.
        EXPECT_LE(said->heightForWidth(said->width()), said->height());
        EXPECT_LE(said->geometry().bottom(),
                  get<QPushButton>(about(), "bAboutContinue")->geometry().top());
        // An open window would only be raised by the next openabout(), so each round closes its
        // own to get one built from the new lists.
        get<QPushButton>(about(), "bAboutContinue")->click();
    }
    qputenv("ZARN_SPLASH_MS", "0");
    aboutmode = 0;
    Startup* splash = Startup::showsplash();
    EXPECT_FALSE(get<QLabel>(splash, "awaysource")->isVisibleTo(splash));
    splash->finish();
    qunsetenv("ZARN_SPLASH_MS");
}

TEST_F(StartupTest, UnreadableProgramFileShowsNoDate) {
    ownexe = path("missing");
    Startup::openabout();
    ASSERT_NE(about(), nullptr);
    EXPECT_EQ(get<QLabel>(about(), "fileinfo")->text(), "");
}

TEST_F(StartupTest, IconDoubleClickPlaysEvenWithSoundOff) {
    for (int16_t setting : {0, 1, 2}) {
        SCOPED_TRACE(setting);
        sound.played.clear();
        soundon = setting;
        Startup::openabout();
        ASSERT_NE(about(), nullptr);
        doubleclick(get<QLabel>(about(), "popen"));
        EXPECT_EQ(sound.played, QStringList{"veldmark.wav"});
        // Playing the sound must leave the user's setting alone.
        EXPECT_EQ(soundon, setting);
        EXPECT_FALSE(get<QLabel>(about(), "pclosed")->isVisibleTo(about()));
        about()->close();
    }
}

TEST_F(StartupTest, WindowGrowsFromItsCentre) {
    // Filters the whole application because the window is created inside openabout(), and its
    // first resize can come before the test has a pointer to it. Returning false lets each event
    // continue to its receiver.
    struct Recorder : QObject {
        std::vector<QRect> steps;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Resize && o->objectName() == "Startup")
                steps.push_back(static_cast<QWidget*>(o)->geometry());
            return false;
        }
    } recorder;
    qApp->installEventFilter(&recorder);
    Startup::openabout();
    QWidget* w = about();
    ASSERT_NE(w, nullptr);
    const QSize full(twips(3930), twips(5820));
    QElapsedTimer real;
    real.start();
    // The growth needs events to run; the limit of five real seconds turns a stuck window into a
    // failure instead of a hang.
    while (w->size() != full && real.elapsed() < 5000)
        QCoreApplication::processEvents();
    // Removed before the first assertion that could leave the test, as recorder is a local object.
    qApp->removeEventFilter(&recorder);
    ASSERT_EQ(w->size(), full);
    EXPECT_EQ(w->minimumSize(), full);
    EXPECT_EQ(w->maximumSize(), full);

    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QPoint centre(screen.width() / 2, screen.height() / 2);
    ASSERT_GE(recorder.steps.size(), 2u);
    EXPECT_LE(recorder.steps.size(), 40u);
    EXPECT_LT(recorder.steps.front().width(), full.width() / 4);
    for (size_t i = 0; i < recorder.steps.size(); ++i) {
        const QRect& r = recorder.steps[i];
        // QRect::center() rounds down: 10 pixels centred on a 1000 pixel screen span 495 to 504
        // and give 499, not 500. One pixel on each axis makes 2.
        EXPECT_LE((r.center() - centre).manhattanLength(), 2) << i;
        if (i > 0) {
            EXPECT_GT(r.width(), recorder.steps[i - 1].width()) << i;
        }
    }
}
