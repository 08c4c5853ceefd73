// The program's interface for panels and scripts, from outside: the real
// program under Xvfb on a private session bus, read and driven with gdbus and
// zarn --status as a panel would; --status without a running program.
#include "dbus/privatebus.h"
#include "program.h"
#include "support/processes.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Drives one real program per fixture test and reads the same state by several routes: gdbus
// calls, a gdbus monitor, a direct QtDBus call and the zarn command line. SetUp builds one
// environment, and run hands it to each tool so that they all land on the fixture's private bus;
// the program itself gets that bus address separately, when a test starts it. What is read by one
// route is then checked against another. The test without a running program builds its own bus and
// environment, since it needs no display.
const QString service = "org.zarn.Zarn", path = "/org/zarn/Zarn", tracker = "org.zarn.Tracker1";

// A command's exit status, standard output and standard error.
struct Ran {
    int status = -1;
    QString out, err;
};

Ran run(const QProcessEnvironment& env, const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(10000);
    // A crash gives -1, which no normal exit on Linux can give, so it never passes for one of the
    // statuses the tests expect.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class BusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok() && bus.ok());
        home.ini("[database]\nmintime=0\n[autosave]\nautosavetime=0\n");
        env = homeenvironment(x.environment(), home.dir.path());
        // Has to follow the assignment above, which replaces the whole environment.
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    }
    Ran gdbus(const QStringList& args) {
        // gdbus wants its subcommand ahead of the options, so the first argument is split off and
        // args must not be empty. Suspend becomes: gdbus call --session --dest org.zarn.Zarn
        // --object-path /org/zarn/Zarn --method org.zarn.Tracker1.Suspend.
        return run(env, "gdbus", QStringList{args.first(), "--session", "--dest", service,
                                             "--object-path", path} +
                                     args.mid(1));
    }
    Ran call(const QString& method, const QStringList& args = {}) {
        return gdbus(QStringList{"call", "--method", method} + args);
    }
    QString getall() { return call("org.freedesktop.DBus.Properties.GetAll", {tracker}).out; }
    Ran status(const QString& format) {
        return run(env, ZARN_BINARY, {"--status", "--format", format});
    }
    // Output that is not a JSON object gives an empty object, so the lookups in it find nothing
    // instead of failing here.
    QJsonObject statusjson(const QString& format) {
        return QJsonDocument::fromJson(status(format).out.toUtf8()).object();
    }
    // Returns once the window is activated, not once the program has noticed it; callers wait for
    // the title themselves.
    void work(const QString& title) {
        x.spawn("xterm", {"-T", title, "-e", "sleep", "300"});
        x.activate(x.waitwindow(title));
    }
    // The Report method, called as a script in any language would.
    QDBusMessage report(const QString& options) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, tracker, "Report");
        m.setArguments({options});
        // A message of the test's own keeps the error's name and text apart, where gdbus would
        // print them as one line.
        return connection.call(m, QDBus::Block, 10000);
    }

    XServer x;
    PrivateBus bus;
    // Members are initialised in the order declared, so this must stay below bus.
    QDBusConnection connection = bus.connect();
    ProgramHome home;
    QProcessEnvironment env;
};

// A missing value reads as -1, which tells a failed status apart from a day with 0 seconds.
qint64 todayseconds(const QJsonObject& status) {
    return qint64(status.value("TodaySeconds").toDouble(-1));
}

} // namespace

TEST_F(BusTest, PanelsReadTheTaskAreToldOfItsChangesAndSuspendTheRecording) {
    Program zarn(x, home.dir.path(), 200, {"DBUS_SESSION_BUS_ADDRESS=" + bus.address()});
    ASSERT_TRUE(zarn.waitwindow());
    // The window can be up before the bus interface answers, so the first reading is polled for.
    ASSERT_TRUE(waitfor([&] { return getall().contains("'TodaySeconds'"); }));
    const QString introspected = gdbus({"introspect"}).out;
    for (const char* part : {"interface org.zarn.Tracker1", "readonly s Program ",
                             "readonly s MainTitle ", "readonly s ChildTitle ",
                             "readonly s Project ", "readonly b Away ", "readonly x AwaySince ",
                             "readonly b Suspended ", "readonly x TodaySeconds ", "Suspend();",
                             "Resume();", "Report(in  s options,", "out s json);"})
        EXPECT_TRUE(introspected.contains(part)) << part << "\n" << introspected.toStdString();

    work("First task");
    // The first title has to be in place before the monitor starts, so that the second is a change
    // the monitor can see.
    ASSERT_TRUE(waitfor([&] { return getall().contains("'MainTitle': <'First task'>"); }));
    QProcess watch;
    watch.setProcessEnvironment(env);
    endswithtest(watch);
    watch.start("gdbus", {"monitor", "--session", "--dest", service, "--object-path", path});
    // The monitor's first line shows it is running; a change made earlier could be signalled
    // before anyone listens.
    ASSERT_TRUE(waitfor([&] { return watch.canReadLine(); }));
    QByteArray seen;
    // Output can arrive in pieces, so it is gathered in seen and searched whole. Nothing is
    // cleared: a text that has already passed matches at once, so each wait needs one not yet
    // seen.
    const auto signalled = [&](const QString& text) {
        return waitfor([&] {
            seen += watch.readAllStandardOutput();
            return QString::fromUtf8(seen).contains(text);
        });
    };
    work("Second task");
    // The brace right before MainTitle demands that it is the first property printed; both tasks
    // are xterm windows, so Program stays the same between them.
    EXPECT_TRUE(signalled("PropertiesChanged ('org.zarn.Tracker1', {'MainTitle': <'Second task'>"))
        << seen.toStdString();
    // Its time goes on without a signal a tick: TodaySeconds is said at most once a minute.
    const int changes = QString::fromUtf8(seen).count("PropertiesChanged");
    const qint64 before = todayseconds(statusjson("json"));
    // Longer than a second, so that a count in whole seconds must have grown.
    QThread::msleep(1500);
    EXPECT_GT(todayseconds(statusjson("json")), before);
    seen += watch.readAllStandardOutput();
    EXPECT_EQ(QString::fromUtf8(seen).count("PropertiesChanged"), changes) << seen.toStdString();

    const Ran text = status("text");
    EXPECT_EQ(text.status, 0);
    // No rule gives it a project.
    EXPECT_TRUE(text.out.startsWith("Uncategorised: xterm — Second task · ") &&
                text.out.endsWith(" today\n"))
        << text.out.toStdString();
    const QJsonObject json = statusjson("json");
    EXPECT_EQ(json.value("MainTitle"), "Second task");
    EXPECT_EQ(json.value("Project"), "Uncategorised");
    EXPECT_TRUE(json.value("Program").toString().endsWith("/xterm"));
    EXPECT_EQ(json.value("Suspended"), false);
    EXPECT_EQ(statusjson("waybar").value("class"), "working");

    // Suspended: nothing is credited, and panels see it.
    EXPECT_EQ(call("org.zarn.Tracker1.Suspend").status, 0);
    EXPECT_TRUE(signalled("'Suspended': <true>"));
    // Taken after the signal, so its TodaySeconds is the fixed total for the checks during the
    // pause and after Resume.
    const QJsonObject suspended = statusjson("json");
    EXPECT_EQ(suspended.value("Program"), "");
    const QJsonObject waybar = statusjson("waybar");
    EXPECT_EQ(waybar.value("class"), "suspended");
    EXPECT_TRUE(waybar.value("text").toString().startsWith("Suspended · "));
    QThread::msleep(1000);
    EXPECT_EQ(todayseconds(statusjson("json")), todayseconds(suspended));

    // While nothing is credited, the report is the command line's.
    const QDBusMessage answer = report("--from 2000-01-01 --by task");
    ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    const Ran line = run(env, ZARN_BINARY, {"--report", "--from", "2000-01-01", "--by", "task",
                                            "--format", "json"});
    EXPECT_EQ(answer.arguments().value(0).toString(), line.out);
    // Two empty reports would be equal too; this shows that there is something in them.
    EXPECT_TRUE(line.out.contains("Second task"));
    // A bad option says what the command line says; none names a file.
    const struct {
        QString options, refusal;
    } refused[] = {
        {"--by nonsense", run(env, ZARN_BINARY, {"--report", "--by", "nonsense"}).err},
        {"--from 2027-02-30", run(env, ZARN_BINARY, {"--report", "--from", "2027-02-30"}).err},
        {"--output /tmp/x", "zarn: unknown option --output (Report takes --from, --to, --by, --host, --project)\n"},
    };
    for (const auto& r : refused) {
        const QDBusMessage error = report(r.options);
        EXPECT_EQ(error.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
        // The bus error carries the bare message, so the command line's prefix and newline are put
        // round it before comparing: "unknown option --output ..." becomes "zarn: unknown option
        // --output ..." with a line end.
        EXPECT_EQ("zarn: " + error.errorMessage() + "\n", r.refusal) << r.options.toStdString();
    }

    EXPECT_EQ(call("org.zarn.Tracker1.Resume").status, 0);
    EXPECT_TRUE(signalled("'Suspended': <false>"));
    // Growth past the suspended total shows that recording goes on again; it is polled for because
    // the next credit takes a moment.
    EXPECT_TRUE(waitfor([&] { return todayseconds(statusjson("json")) > todayseconds(suspended); }));
    EXPECT_EQ(statusjson("waybar").value("class"), "working");
    endprocess(watch);
}

// Without a running program it says so, on standard error, with status 3;
// without a session bus too.
TEST(BusStatus, WithoutARunningProgram) {
    PrivateBus bus;
    ASSERT_TRUE(bus.ok());
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no address set, D-Bus clients may look for a bus socket in the runtime folder. An empty
    // folder keeps them from finding the session of whoever runs the test.
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    for (const QString& address : {bus.address(), QString()}) {
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        // The second pass needs the variable absent, which is not the same as set to nothing.
        if (address.isEmpty()) env.remove("DBUS_SESSION_BUS_ADDRESS");
        for (const char* format : {"text", "json", "waybar"}) {
            const Ran r = run(env, ZARN_BINARY, {"--status", "--format", format});
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(r.err.startsWith("zarn: Zarn is not running") && r.err.count('\n') == 1)
                << r.err.toStdString();
        }
    }
}

// Another program holds the name: an X11 session loses no window by it, but
// panels reach the other, which the program says at once and --version too.
TEST_F(BusTest, AProgramHoldingZarnsNameIsNamedInEverySession) {
    StandIn squatter(bus, service);
    const QString said = "another program holds Zarn's name on the session bus "
                         "(org.zarn.Zarn): " +
                         QFileInfo("/proc/self/exe").canonicalFilePath() + ", process " +
                         QString::number(QCoreApplication::applicationPid()) +
                         ", so panels and scripts reach it in Zarn's place";
    EXPECT_TRUE(run(env, ZARN_BINARY, {"--version"}).out.contains(said));
    Program zarn(x, home.dir.path(), 200, {"DBUS_SESSION_BUS_ADDRESS=" + bus.address()});
    ASSERT_TRUE(zarn.waitwindow());
    EXPECT_TRUE(waitfor([&] { return QString::fromUtf8(zarn.errors()).contains(said); }))
        << zarn.errors().toStdString();
    // The one who answers is the other: zarn --status says what it was told.
    EXPECT_EQ(status("text").status, 1);
}
