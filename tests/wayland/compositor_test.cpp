// The real program inside headless KWin and GNOME Shell sessions, on the
// source of each: native Qt windows, a dialog, a title renamed while active,
// an xterm and a Tk dialog through Xwayland, each credited with its program;
// the program's own window never; no caller but the compositor heard.
#include "wayland/sessiontest.h"

#include <QFileInfo>
#include <QThread>

namespace {

class CompositorTest : public SessionTest, public ::testing::WithParamInterface<const char*> {
  protected:
    CompositorTest() : SessionTest(GetParam()) {}
    void SetUp() override {
        if (QString(GetParam()) == "gnome")
            startwithzarnextension();
        else
            startwithclient();
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Sessions, CompositorTest, ::testing::Values("kwin", "gnome"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(CompositorTest, CreditsEachFocusedWindowWithItsProgramAndNeverItsOwn) {
    session.spawn("xterm", {"-T", "Xterm work", "-e", "sleep", "300"});
    SessionZarn zarn(session, GetParam(), session.scratch() + "/win");

    ASSERT_TRUE(credit(zarn, "Alpha one"));
    ASSERT_TRUE(credit(zarn, "Beta two"));
    // A dialog takes the focus as it opens: the task is its parent's, the
    // dialog the child window.
    command("dialog\tBeta two\tSave as");
    ASSERT_TRUE(zarn.autosaved("\"Beta two\",\"Save as\","));
    command("rename\tSave as\tSave renamed");
    ASSERT_TRUE(zarn.autosaved("\"Beta two\",\"Save renamed\","));
    ASSERT_TRUE(credit(zarn, "Xterm work"));
    // While the program's own window has the focus, no task gains time.
    session.focus("Zarn");
    QThread::msleep(500);
    const QByteArray before = zarn.autosave();
    QThread::msleep(1000);
    EXPECT_NE(minutes(before, "Xterm work"), -1);
    EXPECT_EQ(zarn.autosave(), before);

    const QByteArray log = zarn.quit();
    ASSERT_FALSE(log.isEmpty());
    const QString qt = session.scratch() + "/qtclient";
    const QString xterm = QFileInfo("/usr/bin/xterm").canonicalFilePath();
    for (const QByteArray& line :
         {task(qt, "Alpha one"), task(qt, "Beta two"), task(qt, "Beta two", "Save as"),
          task(qt, "Beta two", "Save renamed"), task(xterm, "Xterm work")})
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << " in\n" << log.toStdString();
    EXPECT_FALSE(log.contains("\"Zarn")) << log.toStdString();
}

// Tk names no process of its own (no _NET_WM_PID), so the compositor may
// name none either: the X server's account of its client gives the program
// file, and its dialog is the child title of its main window's task.
TEST_P(CompositorTest, CreditsAnX11ProgramThatNamesNoProcessWithItsProgramAndDialog) {
    QProcess* wish = session.spawn("wish", {});
    wish->write(
        "wm title . {Tk main}\ntoplevel .d\nwm title .d {Tk question}\nwm transient .d .\n");
    SessionZarn zarn(session, GetParam(), session.scratch() + "/win");
    // The compositor's side reports from here on, not X11 alone.
    ASSERT_TRUE(credit(zarn, "Alpha one"));
    const QByteArray dialog =
        task(QFileInfo("/usr/bin/wish").canonicalFilePath(), "Tk main", "Tk question");
    ASSERT_TRUE(waitfor(
        [&] {
            session.focus("Tk question");
            return zarn.autosaved(QString::fromUtf8(dialog), 1000);
        },
        20000))
        << zarn.autosave().toStdString();
    const QByteArray log = zarn.quit();
    EXPECT_TRUE(log.contains(dialog)) << log.toStdString();
}

TEST_P(CompositorTest, RefusesReportsFromAnyoneButTheCompositor) {
    SessionZarn zarn(session, GetParam(), session.scratch() + "/win");
    ASSERT_TRUE(credit(zarn, "Alpha one"));
    int code = 0;
    const QString answer =
        session.run("gdbus",
                    {"call", "--session", "-d", "org.zarn.Zarn", "-o", "/org/zarn/Zarn", "-m",
                     "org.zarn.ActiveWindow.Report", "Fake window", "4242", "fake", "", "0"},
                    &code);
    EXPECT_NE(code, 0);
    EXPECT_TRUE(answer.contains("org.freedesktop.DBus.Error.AccessDenied")) << answer.toStdString();
    // The window that has the focus goes on earning time.
    const int before = minutes(zarn.autosave(), "Alpha one");
    ASSERT_TRUE(waitfor([&] { return minutes(zarn.autosave(), "Alpha one") > before + 2; }));
    const QByteArray log = zarn.quit();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains("Fake window"));
}

// Unforced, the probes find the compositor on the bus; --version names its
// source, and a look at it while the program runs takes nothing from it.
TEST_P(CompositorTest, TheProbesChooseItsSourceAndVersionLooksWithoutDisturbing) {
    const bool gnome = QString(GetParam()) == "gnome";
    const QString version =
        "Zarn 1.2\nwindow source: " + QString(GetParam()) + " (" +
        (gnome ? "GNOME Shell, through Zarn's extension" : "KWin, through Zarn's KWin script") +
        ": every window is seen)\n";
    const QString program = session.share(ZARN_BINARY, "zarn");
    EXPECT_EQ(session.run(program, {"--version"}).section("away: ", 0, 0), version);

    SessionZarn zarn(session, "", session.scratch() + "/win");
    ASSERT_TRUE(credit(zarn, "Alpha one"));
    EXPECT_EQ(session.run(session.scratch() + "/zarn", {"--version"}).section("away: ", 0, 0),
              version);
    ASSERT_TRUE(credit(zarn, "Beta two"));
    const QByteArray log = zarn.quit();
    const QString qt = session.scratch() + "/qtclient";
    EXPECT_TRUE(log.contains(task(qt, "Alpha one"))) << log.toStdString();
    EXPECT_TRUE(log.contains(task(qt, "Beta two"))) << log.toStdString();
}
