// The program's own windows on KWin's native Wayland platform, as KWin sees
// them: a Wayland window is never told it is minimised, so where the desktop
// has a tray the program starts hidden with its icon, and a click on the
// icon shows and hides it; without one it asks once to start minimised.
#include "wayland/sessiontest.h"

namespace {

class WaylandStartTest : public SessionTest {
  protected:
    WaylandStartTest() : SessionTest("kwin") {}
    void SetUp() override { ASSERT_TRUE(session.start()); }

    // The stand-in tray (tests/wayland/programs/traywatcher.cpp).
    void starttray(const QStringList& args = {}) {
        tray = session.spawn(session.share(ZARN_TRAYWATCHER, "traywatcher"), args);
        ASSERT_FALSE(heard("ready ").isNull());
    }
    // Waits for a line of the tray's that starts with this; its rest.
    QString heard(const QString& start) {
        QString rest;
        waitfor([&] {
            trayout += tray->readAllStandardOutput();
            for (const QByteArray& line : trayout.split('\n'))
                if (line.startsWith(start.toUtf8()))
                    rest = QString::fromUtf8(line.mid(start.size()));
            return !rest.isNull();
        });
        return rest;
    }
    // KWin's word on each window of this process: "shown" or "minimised".
    QString windowsof(qint64 pid) {
        trayout.clear();
        session.kwinscript(QString(R"(var cs = workspace.clientList(), out = [];
for (var i = 0; i < cs.length; ++i)
    if (cs[i].pid === %1) out.push(cs[i].minimized ? "minimised" : "shown");
callDBus("org.zarn.TestTray", "/StatusNotifierWatcher", "org.zarn.TestTray", "Windows",
         "[" + out.join(",") + "]");
)")
                               .arg(pid));
        return heard("windows ");
    }
    bool kwinsays(qint64 pid, const QString& windows) {
        return waitfor([&] { return windowsof(pid) == windows; });
    }

    QProcess* tray = nullptr;
    QByteArray trayout;
};

} // namespace

TEST_F(WaylandStartTest, WithATrayItStartsHiddenAndTheIconShowsAndHidesIt) {
    starttray();
    SessionZarn zarn(session, "kwin", session.scratch() + "/win");
    // The icon is registered as the start-up ends.
    ASSERT_FALSE(heard("item ").isEmpty());
    // The start-up is over: the window has not come.
    ASSERT_TRUE(waitfor([&] { return zarn.loaded(); }));
    EXPECT_EQ(windowsof(zarn.pid()).toStdString(), "[]");
    tray->write("activate\n");
    EXPECT_TRUE(kwinsays(zarn.pid(), "[shown]"));
    tray->write("activate\n");
    EXPECT_TRUE(kwinsays(zarn.pid(), "[]"));
    EXPECT_EQ(zarn.end(), 0);
}

TEST_F(WaylandStartTest, WithoutATrayItAsksToStartMinimised) {
    starttray({"--no-tray"});
    SessionZarn zarn(session, "kwin", session.scratch() + "/win");
    EXPECT_TRUE(kwinsays(zarn.pid(), "[minimised]"));
    EXPECT_EQ(zarn.end(), 0);
}
