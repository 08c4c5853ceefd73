// What the tests of the GNOME Shell and KWin sources share: a session with a
// native Qt client of two windows, "Alpha one" and "Beta two".
#pragma once

#include "platform/windowsources/gnomeextension.h"
#include "support/xserver.h"
#include "wayland/compositorsession.h"

#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

// The minutes of the task line with these titles in text, -1 when none.
inline int minutes(const QByteArray& text, const QString& title, const QString& child = {}) {
    const QRegularExpression line('"' + QRegularExpression::escape(title) + "\",\"" +
                                  QRegularExpression::escape(child) + "\",(\\d+),");
    const auto m = line.match(QString::fromUtf8(text));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A task line's program and titles as the log writes them.
inline QByteArray task(const QString& exe, const QString& title, const QString& child = {}) {
    return QString("\"%1\",\"%2\",\"%3\",").arg(exe, title, child).toUtf8();
}

// The major version of the GNOME Shell installed here.
inline int shellmajor() {
    QProcess p;
    p.start("gnome-shell", {"--version"});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).section(' ', 2).section('.', 0, 0).toInt();
}

class SessionTest : public ::testing::Test {
  protected:
    explicit SessionTest(const QString& kind) : session(kind) {}

    // The session up with the client's windows on the screen.
    void startwithclient() {
        ASSERT_TRUE(session.start());
        client = session.spawn(qtclient(), {"Alpha one", "Beta two"});
        QByteArray shown;
        ASSERT_TRUE(waitfor([&] {
            shown += client->readAllStandardOutput();
            return shown.count("shown") >= 2;
        }));
    }
    QString qtclient() { return session.share(ZARN_QTCLIENT, "qtclient"); }
    // GNOME Shell reads extensions at its start: Zarn's goes in before.
    bool installzarnextension() {
        return installextension(session.gnomeextensions() + "/" + gnomeextensionuuid, shellmajor())
            .error.isEmpty();
    }
    // GNOME Shell with Zarn's extension found at its start and turned on.
    void startwithzarnextension() {
        ASSERT_TRUE(installzarnextension());
        startwithclient();
        ASSERT_TRUE(session.enableextension(gnomeextensionuuid));
    }
    // Focuses the top-level window until the program credits it.
    bool credit(SessionZarn& zarn, const QString& title) {
        return waitfor(
            [&] {
                session.focus(title);
                return zarn.autosaved('"' + title + "\",\"\",", 1000);
            },
            20000);
    }
    // A line of the client's commands (qtclient.cpp).
    void command(const QString& line) {
        client->write((line + "\n").toUtf8());
        client->waitForBytesWritten(5000);
    }
    // The next line a program of the session writes, empty after 10 s.
    static QString nextline(QProcess* p) {
        waitfor([&] { return p->canReadLine() || p->state() == QProcess::NotRunning; }, 10000);
        return QString::fromUtf8(p->readLine()).trimmed();
    }
    // Another program of the session takes Zarn's name on the bus, as a
    // stale process of an earlier run would: a stand-in compositor
    // (fakecompositor.py) that answers no call; its unique name.
    QString holdzarnsname(QProcess*& holder) {
        holder = session.spawn("/usr/bin/python3",
                               {session.share(ZARN_FAKE_COMPOSITOR, "fakecompositor.py"),
                                session.environment().value("DBUS_SESSION_BUS_ADDRESS")});
        const QString unique = nextline(holder).section(' ', 1);
        holder->write("own\torg.zarn.Zarn\n");
        return nextline(holder) == "owned" ? unique : QString();
    }
    // Every call of Zarn's method on the session's bus from now on, whoever
    // it goes to.
    QProcess* watchreports() {
        QProcess* monitor =
            session.spawn("dbus-monitor",
                          {"type='method_call',interface='org.zarn.ActiveWindow',member='Report'"});
        // It says it has its name once it listens.
        waitfor([&] { return monitor->canReadLine(); }, 10000);
        return monitor;
    }
    // Where the calls seen so far went.
    static QStringList reportedto(QProcess* monitor, QByteArray& seen) {
        seen += monitor->readAllStandardOutput();
        static const QRegularExpression call("^method call .* destination=(\\S+) .*member=Report$",
                                             QRegularExpression::MultilineOption);
        QStringList to;
        for (auto it = call.globalMatch(QString::fromUtf8(seen)); it.hasNext();)
            to << it.next().captured(1);
        return to;
    }
    // A program holds Zarn's name before Zarn starts: Zarn says at once what
    // it loses by it, the compositor's side reports to nobody meanwhile, and
    // once the name comes free every window is seen and reported to Zarn
    // alone. The session shows the client and an xterm.
    void nameheldbeforestart(const QString& kind) {
        QProcess* holder = nullptr;
        const QString squatter = holdzarnsname(holder);
        ASSERT_FALSE(squatter.isEmpty());
        QProcess* monitor = watchreports();
        const QString said = "another program holds Zarn's name on the session bus "
                             "(org.zarn.Zarn): /usr/bin/python3";
        const QString pid = ", process " + QString::number(holder->processId()) + ", so";

        const QString look = session.run(session.share(ZARN_BINARY, "zarn"), {"--version"});
        EXPECT_TRUE(look.contains(said) && look.contains(pid)) << look.toStdString();
        SessionZarn zarn(session, kind, session.scratch() + "/win", 100, true);
        EXPECT_TRUE(waitfor([&] { return QString::fromUtf8(zarn.errors()).contains(said); }));
        EXPECT_TRUE(QString::fromUtf8(zarn.errors()).contains(pid));
        // X11 programs are still seen; native windows reach no one.
        ASSERT_TRUE(credit(zarn, "Xterm work"));
        session.focus("Beta two");
        QThread::msleep(1000);
        EXPECT_EQ(minutes(zarn.autosave(), "Beta two"), -1);
        QByteArray seen;
        EXPECT_EQ(reportedto(monitor, seen).join(' ').toStdString(), "");

        holder->write("release\torg.zarn.Zarn\n");
        ASSERT_EQ(nextline(holder), "released");
        ASSERT_TRUE(credit(zarn, "Beta two"));
        const QStringList to = reportedto(monitor, seen);
        EXPECT_FALSE(to.isEmpty());
        EXPECT_FALSE(to.contains(squatter));
        EXPECT_FALSE(to.contains("org.zarn.Zarn"));
        EXPECT_EQ(to.count(to.value(0)), to.size()) << to.join(' ').toStdString();
        EXPECT_FALSE(zarn.quit().isEmpty()) << zarn.errors().toStdString();
    }

    CompositorSession session;
    QProcess* client = nullptr;
};
