// The GNOME Shell source in a headless GNOME Shell session: Zarn's extension
// missing at the start, of the other form or failing is installed, turned on
// and announced once, and sees every window from the shell's next start; an
// extension turned off mid-run leaves X11 programs seen until it is on again;
// a program that holds Zarn's name hears nothing of it.
#include "wayland/sessiontest.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

class GnomeTest : public SessionTest {
  protected:
    GnomeTest() : SessionTest("gnome") {}
    // The source on its own, as the program runs it; the extension reports
    // only to a program file named zarn.
    QProcess* probe() {
        return session.spawn(session.share(ZARN_SOURCEPROBE, "probe/zarn"), {"gnome"});
    }
    // The source's status once the shell has answered it.
    QString settledstatus(QProcess* p, QByteArray& out) {
        QString status;
        waitfor([&] {
            const qsizetype answers = out.count("status ");
            p->write("status\n");
            p->waitForBytesWritten(1000);
            waitfor(
                [&] {
                    out += p->readAllStandardOutput();
                    return out.count("status ") > answers && out.endsWith('\n');
                },
                2000);
            status = QString::fromUtf8(out).section("status ", -1).trimmed();
            return !status.contains("asking");
        });
        return status;
    }
    // What zarn --version says of the source; it changes nothing.
    QString version() {
        return session.run(session.share(ZARN_BINARY, "zarn"), {"--version"})
            .section("window source: ", 1)
            .section('\n', 0, 0);
    }
    QString enabled() {
        return session.run("gsettings", {"get", "org.gnome.shell", "enabled-extensions"});
    }
    QString xterm = QFileInfo("/usr/bin/xterm").canonicalFilePath();
};

} // namespace

TEST_F(GnomeTest, InstallsItsMissingExtensionSaysSoOnceAndSeesEveryWindowFromTheNextStart) {
    startwithclient();
    session.spawn("xterm", {"-T", "Xterm work", "-e", "sleep", "300"});
    const QString dir = session.gnomeextensions() + "/" + gnomeextensionuuid;
    const QString look = version();
    EXPECT_TRUE(look.startsWith(
        "gnome (GNOME Shell: waiting for the next login to enable Zarn's extension"))
        << look.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_FALSE(enabled().contains("zarn-window@zarn"));

    QByteArray out;
    QProcess* first = probe();
    ASSERT_TRUE(waitfor([&] {
        out += first->readAllStandardOutput();
        return out.contains("tell ");
    }));
    EXPECT_TRUE(out.contains("works from your next login")) << out.toStdString();
    const QString status = settledstatus(first, out);
    EXPECT_TRUE(
        status.startsWith("GNOME Shell: waiting for the next login to enable Zarn's extension"))
        << status.toStdString();
    EXPECT_TRUE(status.contains("only programs that run through X11")) << status.toStdString();
    first->closeWriteChannel();
    ASSERT_TRUE(first->waitForFinished(10000));

    for (const char* file : {"metadata.json", "reporter.js", "extension.js"})
        EXPECT_TRUE(QFileInfo::exists(dir + "/" + file)) << file;
    EXPECT_TRUE(enabled().contains("'zarn-window@zarn'"));

    // A second start finds it waiting and says nothing.
    QByteArray again;
    QProcess* second = probe();
    const QString waiting = settledstatus(second, again);
    EXPECT_TRUE(waiting.startsWith("GNOME Shell: waiting for the next login"))
        << waiting.toStdString();
    EXPECT_FALSE(again.contains("tell ")) << again.toStdString();
    second->closeWriteChannel();
    ASSERT_TRUE(second->waitForFinished(10000));

    // Until then the program sees X11 programs alone.
    {
        SessionZarn zarn(session, "gnome", session.scratch() + "/win");
        ASSERT_TRUE(credit(zarn, "Xterm work"));
        session.focus("Alpha one");
        QThread::msleep(1000);
        const QByteArray log = zarn.quit();
        EXPECT_TRUE(log.contains(task(xterm, "Xterm work"))) << log.toStdString();
        EXPECT_FALSE(log.contains("Alpha one")) << log.toStdString();
    }

    session.stop();
    startwithclient();
    SessionZarn zarn(session, "gnome", session.scratch() + "/win2");
    ASSERT_TRUE(credit(zarn, "Beta two"));
    const QByteArray log = zarn.quit();
    EXPECT_TRUE(log.contains(task(session.scratch() + "/qtclient", "Beta two")))
        << log.toStdString();
}

TEST_F(GnomeTest, SeesX11ProgramsWhileItsExtensionIsTurnedOff) {
    startwithzarnextension();
    session.spawn("xterm", {"-T", "Xterm work", "-e", "sleep", "300"});
    SessionZarn zarn(session, "gnome", session.scratch() + "/win");
    ASSERT_TRUE(credit(zarn, "Alpha one"));

    ASSERT_EQ(session.call("org.gnome.Shell", "/org/gnome/Shell",
                           "org.gnome.Shell.Extensions.DisableExtension", {gnomeextensionuuid}),
              "(true,)");
    // The shell turns it off once the changed setting reaches it.
    ASSERT_TRUE(waitfor([&] {
        return session
            .call("org.gnome.Shell", "/org/gnome/Shell",
                  "org.gnome.Shell.Extensions.GetExtensionInfo", {gnomeextensionuuid})
            .contains("'state': <2.0>");
    }));
    // Beta two may have had the focus before the first report of Alpha one.
    const int before = minutes(zarn.autosave(), "Beta two");
    session.focus("Beta two");
    QThread::msleep(1000);
    EXPECT_EQ(minutes(zarn.autosave(), "Beta two"), before) << zarn.autosave().toStdString();
    ASSERT_TRUE(credit(zarn, "Xterm work"));

    ASSERT_TRUE(session.enableextension(gnomeextensionuuid));
    ASSERT_TRUE(credit(zarn, "Beta two"));
    const QByteArray log = zarn.quit();
    EXPECT_TRUE(log.contains(task(session.scratch() + "/qtclient", "Beta two")))
        << log.toStdString();
}

TEST_F(GnomeTest, TurnsOnItsExtensionThatTheShellFoundTurnedOffAndSaysSo) {
    ASSERT_TRUE(installzarnextension());
    startwithclient();
    const QString look = version();
    EXPECT_TRUE(look.startsWith("gnome (GNOME Shell: Zarn's extension is turned off, and Zarn "
                                "turns it on when it starts;"))
        << look.toStdString();
    EXPECT_FALSE(enabled().contains("zarn-window@zarn"));
    QByteArray out;
    QProcess* source = probe();
    ASSERT_TRUE(waitfor([&] {
        out += source->readAllStandardOutput();
        return out.contains("tell ");
    }));
    EXPECT_TRUE(out.contains("turned its GNOME Shell extension back on")) << out.toStdString();
    // The shell turns it on at once: no login is needed.
    EXPECT_TRUE(waitfor([&] {
        return settledstatus(source, out) ==
               "GNOME Shell, through Zarn's extension: every window is seen";
    })) << out.toStdString();
}

TEST_F(GnomeTest, SaysWhatAProgramHoldingZarnsNameCostsAndReportsNothingToIt) {
    startwithzarnextension();
    session.spawn("xterm", {"-T", "Xterm work", "-e", "sleep", "300"});
    nameheldbeforestart("gnome");
    // A program of another name that holds Zarn's name and asks is refused,
    // and the source, run by it, says so.
    QProcess* other = session.spawn(session.share(ZARN_SOURCEPROBE, "sourceprobe"), {"gnome"});
    QByteArray out;
    EXPECT_TRUE(waitfor([&] {
        return settledstatus(other, out)
            .startsWith("GNOME Shell: Zarn's extension does not report to Zarn: Only Zarn, a "
                        "program file named zarn of this user, is told the window");
    })) << out.toStdString();
}

TEST_F(GnomeTest, ReplacesACopyOfTheOtherFormOrInTheErrorStateAndSaysSoOnce) {
    const QString dir = session.gnomeextensions() + "/" + gnomeextensionuuid;
    QFile legacy(":/zarn/gnome-shell/zarn-window@zarn/extension-legacy.js");
    ASSERT_TRUE(legacy.open(QIODevice::ReadOnly));
    const QByteArray form43 = legacy.readAll();
    // What the user's folder holds before the shell starts.
    const struct {
        const char* what;
        int form;
        QByteArray extensionjs; // in place of the form's
    } cases[] = {
        {"the GNOME 45 form, copied by hand", 45, {}},
        {"a copy that fails as it starts", 43,
         "function init() {\n    throw new Error('no');\n}\n"},
    };
    int run = 0;
    const auto windir = [&] { return session.scratch() + "/win" + QString::number(++run); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(installextension(dir, c.form).error.isEmpty());
        QFile js(dir + "/extension.js");
        if (!c.extensionjs.isEmpty()) {
            ASSERT_TRUE(js.open(QIODevice::WriteOnly) && js.write(c.extensionjs) > 0);
        }
        js.close();
        startwithclient();
        session.spawn("xterm", {"-T", "Xterm work", "-e", "sleep", "300"});
        ASSERT_TRUE(session.enableextension(gnomeextensionuuid));
        ASSERT_TRUE(waitfor([&] {
            return session
                .call("org.gnome.Shell", "/org/gnome/Shell",
                      "org.gnome.Shell.Extensions.GetExtensionInfo", {gnomeextensionuuid})
                .contains("'state': <3.0>");
        }));
        {
            SessionZarn zarn(session, "gnome", windir(), 100, true);
            EXPECT_TRUE(
                waitfor([&] { return zarn.errors().contains("works from your next login"); }));
            ASSERT_TRUE(credit(zarn, "Xterm work"));
            EXPECT_FALSE(zarn.quit().isEmpty()) << zarn.errors().toStdString();
        }
        EXPECT_EQ(readwhole(dir + "/extension.js"), form43);
        // Told once: the next start finds the shell waiting for its next login.
        const QString look = version();
        EXPECT_TRUE(look.startsWith("gnome (GNOME Shell: waiting for the next login"))
            << look.toStdString();
        {
            SessionZarn zarn(session, "gnome", windir(), 100, true);
            ASSERT_TRUE(credit(zarn, "Xterm work"));
            EXPECT_FALSE(zarn.errors().contains("extension")) << zarn.errors().toStdString();
            EXPECT_FALSE(zarn.quit().isEmpty()) << zarn.errors().toStdString();
        }
        session.stop();
        startwithclient();
        {
            SessionZarn zarn(session, "gnome", windir());
            ASSERT_TRUE(credit(zarn, "Beta two"));
            EXPECT_FALSE(zarn.quit().isEmpty()) << zarn.errors().toStdString();
        }
        session.stop();
    }
}
