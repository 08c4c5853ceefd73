// Back from away, the real program asks what it was: a locked screen (a
// stand-in screen saver on a private session bus) for longer than the ask
// time, then the return. Through a stand-in notification server that records
// the question and answers one of its actions; without one, in the program's
// own window, which comes up without the focus and is answered by keyboard.
// Either way the answer is a correction that zarn --report shows.
#include "dbus/privatebus.h"
#include "program.h"
#include "support/journalfiles.h"
#include "support/processes.h"

#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString screensaver = "org.freedesktop.ScreenSaver";
const QString notifications = "org.freedesktop.Notifications";
const QString notificationpath = "/org/freedesktop/Notifications";

class AwayQuestionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok() && bus.ok());
        saver.answer("GetActive", {false});
        const QString history = home.dir.path() + "/history";
        QDir().mkpath(history);
        QFile rules(history + "/projects.ini");
        ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
        rules.write("[Acme]\ntitle = Acme*\n");
        home.ini("[database]\nmintime=0\n[history]\nhost=desk\nfolder=" + history.toUtf8() + "\n");
    }
    void start(const QString& askafterms) {
        zarn = std::make_unique<Program>(x, home.dir.path(), 200,
                                         QStringList{"DBUS_SESSION_BUS_ADDRESS=" + bus.address(),
                                                     "ZARN_ASKAFTER_MS=" + askafterms});
        ASSERT_TRUE(zarn->waitwindow());
        ASSERT_TRUE(waitfor([&] { return !saver.calls("GetActive").empty(); }));
    }
    // A window worked in for a few ticks; its id.
    unsigned long work(const QString& title) {
        x.spawn("xterm", {"-T", title, "-e", "sleep", "300"});
        const unsigned long id = x.waitwindow(title);
        x.activate(id);
        EXPECT_TRUE(waitfor([&] { return journalseconds(journal(), title) >= 60; }));
        return id;
    }
    QByteArray journal() const { return journaldays(home.state() + "/journal"); }
    bool away() {
        QDBusMessage get = QDBusMessage::createMethodCall("org.zarn.Zarn", "/org/zarn/Zarn",
                                                          "org.freedesktop.DBus.Properties", "Get");
        get.setArguments({QString("org.zarn.Tracker1"), QString("Away")});
        const QDBusMessage reply = client.call(get, QDBus::Block, 5000);
        return !reply.arguments().isEmpty() &&
               reply.arguments().first().value<QDBusVariant>().variant().toBool();
    }
    // The screen locked for a second and a half, as the program sees it.
    void lockforamoment() {
        saver.emitsignal("/ScreenSaver", screensaver, "ActiveChanged", {true});
        ASSERT_TRUE(waitfor([&] { return away(); }));
        QThread::msleep(1500);
        saver.emitsignal("/ScreenSaver", screensaver, "ActiveChanged", {false});
    }
    // Today's report by task as CSV.
    QString report() {
        QProcess p;
        p.setProcessEnvironment(homeenvironment(x.environment(), home.dir.path()));
        p.start(ZARN_BINARY, {"--report", "--by", "task", "--format", "csv"});
        p.waitForFinished(15000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The seconds of a report's row of a task without a program; -1 where it has none.
    static int seconds(const QString& report, const QString& title) {
        const QRegularExpressionMatch m =
            QRegularExpression("\n\"\",\"" + QRegularExpression::escape(title) + "\",\"\",(\\d+),")
                .match(report);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    XServer x;
    PrivateBus bus;
    StandIn saver{bus, screensaver};
    QDBusConnection client = bus.connect();
    ProgramHome home;
    std::unique_ptr<Program> zarn;
};

const QRegularExpression stretch("^Away \\d\\d:\\d\\d\u2013\\d\\d:\\d\\d, screen locked$");

// Two stretches unanswered are one notification, the second replacing the
// first; a signal of another connection is not the server's and changes
// nothing; the server's action adds the project it names for both.
TEST_F(AwayQuestionTest, TheNotificationAsksAndItsActionAddsTheAnswer) {
    StandIn server(bus, notifications);
    server.answer("GetCapabilities", {QStringList{"actions", "body"}});
    server.answer("Notify", {7u});
    server.answer("CloseNotification", QVariantList{});
    start("1000");
    work("Acme offer");
    lockforamoment();
    ASSERT_TRUE(waitfor([&] { return server.calls("Notify").size() == 1; }));
    lockforamoment();
    ASSERT_TRUE(waitfor([&] { return server.calls("Notify").size() == 2; }));

    const QVariantList first = server.calls("Notify")[0].arguments();
    const QVariantList second = server.calls("Notify")[1].arguments();
    ASSERT_EQ(second.size(), 8);
    EXPECT_EQ(first[1].toUInt(), 0u);
    EXPECT_EQ(second[1].toUInt(), 7u) << "in place of the first";
    EXPECT_TRUE(stretch.match(first[4].toString()).hasMatch()) << first[4].toString().toStdString();
    const QStringList lines = second[4].toString().split('\n');
    ASSERT_EQ(lines.size(), 2) << second[4].toString().toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(stretch.match(line).hasMatch()) << line.toStdString();
    const QStringList actions = second[5].toStringList();
    const qsizetype acme = actions.indexOf("Acme");
    ASSERT_GT(acme, 0) << actions.join('|').toStdString();
    EXPECT_TRUE(actions.contains("A break"));

    // Another connection's word counts for nothing: the program has read it
    // before it answers the call that follows it.
    QDBusMessage forged =
        QDBusMessage::createSignal(notificationpath, notifications, "ActionInvoked");
    forged.setArguments({7u, QString("break")});
    client.send(forged);
    away();
    server.emitsignal(notificationpath, notifications, "ActionInvoked", {7u, actions[acme - 1]});
    ASSERT_TRUE(waitfor([&] { return seconds(report(), "Acme") >= 2; }, 15000))
        << report().toStdString();
    EXPECT_TRUE(waitfor([&] { return !server.calls("CloseNotification").empty(); }));
}

// With no notification server the program's own window asks: it comes up
// without taking the focus from the work, and the keyboard answers it.
TEST_F(AwayQuestionTest, TheProgramsOwnWindowAsksWithoutTheFocusAndTheKeyboardAnswers) {
    start("1000");
    const unsigned long xterm = work("Typing here");
    lockforamoment();
    unsigned long window = 0;
    ASSERT_TRUE(waitfor([&] {
        window = x.run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(zarn->pid()),
                                   "--name", "^Zarn: time away$"})
                     .section('\n', 0, 0)
                     .toULong();
        return window != 0;
    }));
    EXPECT_EQ(x.run("xdotool", {"getactivewindow"}).trimmed().toStdString(), std::to_string(xterm));
    x.activate(window);
    x.run("xdotool", {"type", "--delay", "20", "Client call"});
    x.run("xdotool", {"key", "Return"});
    ASSERT_TRUE(waitfor([&] { return seconds(report(), "Client call") >= 1; }, 15000))
        << report().toStdString();
}

// An ask time of 0 never asks, however long the stretch.
TEST_F(AwayQuestionTest, AnAskTimeOfZeroNeverAsks) {
    StandIn server(bus, notifications);
    server.answer("GetCapabilities", {QStringList{"actions", "body"}});
    server.answer("Notify", {7u});
    start("0");
    work("Not asked");
    lockforamoment();
    ASSERT_TRUE(waitfor([&] { return journalticks(journal()).join('\n').contains("away "); }));
    away(); // the return is behind the program
    EXPECT_FALSE(waitfor([&] { return !server.calls("GetCapabilities").empty(); }, 1000));
    EXPECT_TRUE(server.calls("Notify").empty());
}

} // namespace
