// What the tests of the GNOME Shell and KWin sources share: a session with a
// native Qt client of two windows, "Alpha one" and "Beta two".
#pragma once

#include "platform/gnomeextension.h"
#include "support/xserver.h"
#include "wayland/compositorsession.h"

#include <QRegularExpression>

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

    CompositorSession session;
    QProcess* client = nullptr;
};
