// Zarn's method on a private session bus, called by stand-in compositors
// (fakecompositor.py): only the current owner of the compositor's name is
// heard, through a change of owner too; a passing "nothing focused" between
// two windows costs no time; a name already taken is said, and taken over
// when it comes free.
#include "core/state.h"
#include "platform/fileio.h"
#include "platform/windowsources/kwinwindowsystem.h"
#include "platform/windowsources/windowreports.h"
#include "support/xserver.h"
#include "wayland/privatebus.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <signal.h>

namespace {

using namespace std::chrono_literals;

constexpr auto compositor = "org.example.Compositor";

// One stand-in compositor connection.
class Fake {
  public:
    explicit Fake(const PrivateBus& bus) {
        p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The system's Python, which python3-dbus serves.
        p_.start("/usr/bin/python3", {ZARN_FAKE_COMPOSITOR, bus.address()});
        unique_ = answer().section(' ', 1);
    }
    ~Fake() {
        p_.kill();
        p_.waitForFinished(5000);
    }
    QString unique() const { return unique_; }
    qint64 pid() const { return p_.processId(); }
    QString send(const QStringList& words) {
        p_.write((words.join('\t') + "\n").toUtf8());
        return answer();
    }
    QString report(const QString& title, int64_t pid = 0, const QString& parent = {},
                   int64_t parentpid = 0) {
        return send({"report", title, QString::number(pid), title.isEmpty() ? "" : "app", parent,
                     QString::number(parentpid)});
    }

  private:
    QString answer() {
        waitfor([&] {
            out_ += p_.readAllStandardOutput();
            return out_.contains('\n') || p_.state() == QProcess::NotRunning;
        });
        const qsizetype end = out_.indexOf('\n');
        const QString line = QString::fromUtf8(out_.left(end));
        out_.remove(0, end + 1);
        return line;
    }
    QProcess p_;
    QByteArray out_;
    QString unique_;
};

QString focusedtitle(const WindowReports& r) {
    return r.focused() ? r.focused()->title : "<nothing>";
}

const QString denied = "error org.freedesktop.DBus.Error.AccessDenied";

class WindowReportsTest : public ::testing::Test {
  protected:
    // Reports heard from the compositor's current owner.
    std::unique_ptr<WindowReports> listen(std::chrono::milliseconds grace = 0ms) {
        if (!zarn) zarn = std::make_unique<ZarnBus>(bus.connection());
        auto r = std::make_unique<WindowReports>(*zarn, compositor, grace);
        waitfor([&] { return r->name() != WindowReports::Name::Pending && r->ownerknown(); });
        return r;
    }
    PrivateBus bus;
    std::unique_ptr<ZarnBus> zarn; // Zarn's name, taken at the first listen
};

} // namespace

TEST_F(WindowReportsTest, HearsTheCompositorAloneWithItsWindowsAsTheyAre) {
    Fake shell(bus), stranger(bus);
    ASSERT_EQ(shell.send({"own", compositor}), "owned");
    const auto r = listen();
    ASSERT_EQ(r->name(), WindowReports::Name::Owned);
    EXPECT_EQ(r->owner(), shell.unique());

    EXPECT_EQ(shell.report("Editor", 123), "ok");
    EXPECT_EQ(focusedtitle(*r), "Editor");
    EXPECT_EQ(stranger.report("Fake window", 4242), denied);
    EXPECT_EQ(shell.send({"short"}), "error org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(focusedtitle(*r), "Editor");

    // A dialog names its parent: the program file is the parent's.
    EXPECT_EQ(shell.report("Save as", 0, "Editor", shell.pid()), "ok");
    const ActiveWindow a = activewindow(*r->focused(), maxtextlength);
    EXPECT_EQ(a.title, "Save as");
    EXPECT_NE(a.owner, 0u);
    EXPECT_EQ(a.ownertitle, "Editor");
    EXPECT_EQ(a.exe, processexe(shell.pid()));
    EXPECT_TRUE(a.exe.has_value());
}

TEST_F(WindowReportsTest, FollowsTheCompositorToItsNextOwner) {
    Fake first(bus), second(bus);
    ASSERT_EQ(first.send({"own", compositor}), "owned");
    const auto r = listen();
    EXPECT_EQ(first.report("Editor", 123), "ok");
    ASSERT_EQ(first.send({"release", compositor}), "released");
    ASSERT_TRUE(waitfor([&] { return r->owner().isEmpty(); }));
    // With the compositor gone, no window has the focus.
    EXPECT_EQ(focusedtitle(*r), "<nothing>");
    ASSERT_EQ(second.send({"own", compositor}), "owned");
    ASSERT_TRUE(waitfor([&] { return r->owner() == second.unique(); }));
    EXPECT_EQ(first.report("Editor", 123), denied);
    EXPECT_EQ(second.report("Terminal", 456), "ok");
    EXPECT_EQ(focusedtitle(*r), "Terminal");
}

TEST_F(WindowReportsTest, NothingFocusedHoldsOnlyWhenNoWindowFollows) {
    Fake shell(bus);
    ASSERT_EQ(shell.send({"own", compositor}), "owned");
    const struct {
        std::chrono::milliseconds grace;
        QStringList titles; // "" reports no window
        QString focused;
    } cases[] = {
        // From one window to the next: a tick in between still sees the first.
        {1h, {"Editor", ""}, "Editor"},
        {1h, {"Editor", "", "Terminal"}, "Terminal"},
        {1h, {"", "Terminal"}, "Terminal"},
        // Without a grace nothing is focused at once.
        {0ms, {"Editor", ""}, "<nothing>"},
    };
    for (const auto& c : cases) {
        const auto r = listen(c.grace);
        for (const QString& title : c.titles)
            ASSERT_EQ(shell.report(title, title.isEmpty() ? 0 : 123), "ok");
        EXPECT_EQ(focusedtitle(*r), c.focused) << c.titles.join('|').toStdString();
    }
    // Once the grace is over, nothing is focused.
    const auto r = listen(50ms);
    ASSERT_EQ(shell.report("Editor", 123), "ok");
    ASSERT_EQ(shell.report(""), "ok");
    EXPECT_TRUE(waitfor([&] { return !r->focused(); }));
}

TEST_F(WindowReportsTest, SaysWhenAnotherProgramHoldsZarnsName) {
    // No X server to fall back on either.
    qunsetenv("DISPLAY");
    Fake squatter(bus), kwin(bus);
    ASSERT_EQ(squatter.send({"own", ZarnBus::service}), "owned");
    ASSERT_EQ(kwin.send({"own", "org.kde.KWin"}), "owned");
    // The holder by its program file and process, and what is lost by it.
    const QString holder =
        processexe(squatter.pid()).value_or("?") + ", process " + QString::number(squatter.pid());
    ZarnBus squatted(bus.connection());
    KWinWindowSystem source({maxtextlength}, squatted);
    ASSERT_TRUE(waitfor([&] { return source.reports().name() == WindowReports::Name::Taken; }));
    EXPECT_TRUE(source.status().startsWith(
        "KWin: another program holds Zarn's name on the session bus (org.zarn.Zarn): " + holder +
        ", so Zarn's KWin script reports no window to Zarn until it lets the name go; only "
        "programs that run through X11"))
        << source.status().toStdString();
    EXPECT_EQ(source.shortfall(), "Bus name taken: no native windows");
    EXPECT_EQ(source.sample().window, 0u);
    // A look sees what the start saw.
    {
        ZarnBus looking(bus.connection(), false);
        KWinWindowSystem look({maxtextlength, true}, looking);
        ASSERT_TRUE(waitfor([&] { return look.settled(); }));
        EXPECT_EQ(look.status(), source.status());
    }
    // Zarn waits in the queue and takes the name when the other goes.
    ASSERT_EQ(squatter.send({"release", ZarnBus::service}), "released");
    EXPECT_TRUE(waitfor([&] { return source.reports().name() == WindowReports::Name::Owned; }));
    EXPECT_EQ(source.shortfall(), "");
    // A look while this program holds the name sees what the running Zarn sees.
    ZarnBus looking(bus.connection(), false);
    KWinWindowSystem look({maxtextlength, true}, looking);
    ASSERT_TRUE(waitfor([&] { return look.settled(); }));
    EXPECT_EQ(look.status(), "KWin, through Zarn's KWin script: every window is seen");
}
