// The wlr foreign-toplevel source against a display that does what sway 1.7
// never does (tests/wayland/fakewlr): toplevels with a parent, a manager that
// finishes, a manager withdrawn, a compositor that dies and comes back.
#include "core/state.h"
#include "platform/windowsources/windowsources.h"
#include "platform/windowsources/wlrwindowsystem.h"
#include "support/processes.h"
#include "support/scopedenv.h"
#include "support/xserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

class WlrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        env.set("XDG_RUNTIME_DIR", runtime.path());
        env.set("WAYLAND_DISPLAY", "fake-wlr");
        env.set("XDG_SESSION_TYPE", "wayland");
        env.set("PATH", "/usr/bin:/bin");
        env.set("XDG_DATA_HOME", runtime.path() + "/data");
        env.set("XDG_DATA_DIRS", runtime.path() + "/nothing");
        for (const char* name :
             {"DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS", "ZARN_WINDOW_SOURCE"})
            env.unset(name);
        // The editor's app id has a desktop entry, its dialog's has none.
        QDir().mkpath(runtime.path() + "/data/applications");
        QFile entry(runtime.path() + "/data/applications/zarn.test.editor.desktop");
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=sleep %f\n");
        entry.close();
        ASSERT_TRUE(startdisplay());
    }
    void TearDown() override {
        fake.kill();
        fake.waitForFinished();
    }
    bool startdisplay() {
        fake.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fake.start(ZARN_FAKEWLR, {});
        fake.waitForStarted();
        return said();
    }
    // The display has sent a command's events to its clients.
    bool said() {
        return waitfor([&] { return fake.canReadLine() || fake.state() != QProcess::Running; }) &&
               fake.readLine() == "ok\n";
    }
    bool send(const QString& line) {
        fake.write(line.toUtf8() + "\n");
        return said();
    }

    QTemporaryDir runtime;
    ScopedEnv env;
    QProcess fake;
    const QString editor = QFileInfo("/usr/bin/sleep").canonicalFilePath();
};

TEST_F(WlrTest, ADialogIsCreditedToItsParentWithTheParentsProgram) {
    ASSERT_TRUE(send("new\t1\tEditor\tzarn.test.editor"));
    ASSERT_TRUE(send("new\t2\tSave as\tzarn.test.dialog"));
    ASSERT_TRUE(send("parent\t2\t1"));
    ASSERT_TRUE(send("activate\t2"));
    // What was there before the source came is known once it has its answer.
    WlrWindowSystem w({maxtextlength}, WaylandConnection::open({}));
    ASSERT_TRUE(w.working());
    ASSERT_TRUE(waitfor([&] { return w.settled(); }));
    ASSERT_TRUE(w.working());
    ActiveWindow a = w.sample();
    EXPECT_EQ(a.title, "Save as");
    EXPECT_NE(a.owner, 0u);
    EXPECT_EQ(a.ownertitle, "Editor");
    EXPECT_EQ(a.exe, editor);

    ASSERT_TRUE(send("title\t1\tEditor - notes"));
    EXPECT_TRUE(waitfor([&] { return w.sample().ownertitle == "Editor - notes"; }));
    // Its parent gone, the dialog stands for itself, with its own app id's program.
    ASSERT_TRUE(send("close\t1"));
    EXPECT_TRUE(waitfor([&] { return w.sample().owner == 0; }));
    a = w.sample();
    EXPECT_EQ(a.title, "Save as");
    EXPECT_EQ(a.exe, "");

    ASSERT_TRUE(send("activate\t0"));
    EXPECT_TRUE(waitfor([&] { return w.sample().window == 0; }));
    ASSERT_TRUE(send("new\t3\tLater\tzarn.test.editor"));
    ASSERT_TRUE(send("activate\t3"));
    EXPECT_TRUE(waitfor([&] { return w.sample().title == "Later"; }));
    EXPECT_EQ(w.sample().exe, editor);
    EXPECT_EQ(w.sample().owner, 0u);
}

TEST_F(WlrTest, ALostManagerIsReplacedWhileOneIsOfferedAndNothingIsCreditedWithout) {
    ASSERT_TRUE(send("new\t1\tWork\tzarn.test.editor"));
    ASSERT_TRUE(send("activate\t1"));
    // Chosen by the probes: a Wayland session whose display offers the manager.
    Desktop desktop;
    ChosenWindowSystem w(desktop, {maxtextlength});
    ASSERT_EQ(w.sourcename(), "wlr");
    EXPECT_TRUE(waitfor([&] { return w.sample().title == "Work"; }));

    // A finished manager: the one still offered is bound again, and
    // nothing is credited until the compositor has told its toplevels.
    ASSERT_TRUE(send("finish"));
    EXPECT_TRUE(waitfor([&] { return w.sourcename() == "none"; }));
    EXPECT_EQ(w.sample().title, "");
    EXPECT_EQ(w.sourcename(), "wlr");
    EXPECT_TRUE(waitfor([&] { return w.sample().title == "Work"; }));

    // The compositor ends, and comes back.
    fake.kill();
    fake.waitForFinished();
    EXPECT_TRUE(waitfor([&] { return w.sourcename() == "none"; }));
    EXPECT_EQ(w.sample().window, 0u);
    EXPECT_EQ(w.sourcename(), "none");
    ASSERT_TRUE(startdisplay());
    ASSERT_TRUE(send("new\t1\tBack\tzarn.test.editor"));
    ASSERT_TRUE(send("activate\t1"));
    // Looked for again after a back-off.
    EXPECT_TRUE(waitfor([&] { return w.sample().title == "Back"; }));

    // A manager withdrawn, and no other offered.
    ASSERT_TRUE(send("withdraw"));
    EXPECT_TRUE(waitfor([&] { return w.sourcename() == "none"; }));
    EXPECT_EQ(w.sample().window, 0u);
    EXPECT_EQ(w.sourcename(), "none");
}

// Two X11 programs under Xwayland with one title: the compositor's word on
// which toplevel is active may come before the X server's, and the one
// focused is credited with its own program all the same, asked over the
// desktop's one X connection that the X11 away sources share.
TEST_F(WlrTest, TheFocusedOfTwoX11WindowsOfOneTitleIsCreditedWithItsOwnProgram) {
    env.set("XDG_DATA_DIRS", "/usr/share"); // where openbox finds its theme
    XServer x;
    ASSERT_TRUE(x.ok());
    env.set("DISPLAY", x.display());
    x.spawn("xterm", {"-T", "Same", "-e", "sleep", "300"});
    const unsigned long xterm = x.waitwindow("Same");
    ASSERT_NE(xterm, 0ul);
    QProcess* wish = x.spawn("wish", {});
    wish->write("wm title . {Same}\n");
    unsigned long tk = 0;
    ASSERT_TRUE(waitfor([&] {
        const QStringList ids =
            x.run("xdotool", {"search", "--name", "^Same$"}).split('\n', Qt::SkipEmptyParts);
        for (const QString& id : ids)
            if (id.toULong() != xterm) tk = id.toULong();
        return tk != 0;
    }));
    ASSERT_TRUE(x.waitshown(tk));
    const QString xtermexe = QFileInfo("/usr/bin/xterm").canonicalFilePath();
    const QString wishexe = QFileInfo("/usr/bin/wish").canonicalFilePath();

    ASSERT_TRUE(send("new\t1\tSame\tXTerm"));
    ASSERT_TRUE(send("new\t2\tSame\tWish"));
    ASSERT_TRUE(send("new\t3\tEditor\tzarn.test.editor"));
    x.activate(xterm);
    ASSERT_TRUE(send("activate\t1"));
    env.set("ZARN_WINDOW_SOURCE", "wlr");
    Desktop desktop;
    ChosenWindowSystem w(desktop, {maxtextlength});
    const std::shared_ptr<XConnection> shared = desktop.x11();
    ASSERT_TRUE(shared);
    EXPECT_TRUE(waitfor([&] { return w.sample().exe == xtermexe; }));
    EXPECT_EQ(w.sample().window, xterm);

    ASSERT_TRUE(send("activate\t2"));
    x.activate(tk);
    EXPECT_TRUE(waitfor([&] { return w.sample().exe == wishexe; }))
        << w.sample().exe.value_or("(none)").toStdString();
    EXPECT_EQ(w.sample().window, tk);
    EXPECT_EQ(w.sample().title, "Same");

    // A native window of another title is itself, whatever X11 window was active last.
    ASSERT_TRUE(send("activate\t3"));
    EXPECT_TRUE(waitfor([&] { return w.sample().title == "Editor"; }));
    EXPECT_EQ(w.sample().exe, editor);
    EXPECT_EQ(
        connectionsto(QCoreApplication::applicationPid(), "/tmp/.X11-unix/X" + x.display().mid(1)),
        1);
}

// A stalled compositor (stopped) holds up neither the desktop's probe of its
// registry (a second at most) nor the source made on it, which gives up
// after a second; the registry is taken when it comes after all.
TEST_F(WlrTest, AStalledDisplayHoldsNeitherTheProbeNorTheSourceUp) {
    ASSERT_TRUE(signalprocess(fake, SIGSTOP));
    Desktop desktop;
    EXPECT_FALSE(desktop.offers().wlrmanager);
    WlrWindowSystem w({maxtextlength}, desktop.wayland());
    EXPECT_FALSE(w.settled());
    EXPECT_TRUE(waitfor([&] { return !w.working(); }, 3000));
    const int generation = desktop.generation();
    ASSERT_TRUE(signalprocess(fake, SIGCONT));
    EXPECT_TRUE(waitfor([&] { return desktop.offers().wlrmanager; }));
    EXPECT_GT(desktop.generation(), generation);
}
