// Idle time in real headless Wayland sessions (sway, KWin, GNOME Shell),
// started by the lab's scripts: a client inside the session uses the sources
// the program would choose there and prints their state; input comes from
// wtype (a virtual keyboard), the KDE protocol's simulated user activity or
// Mutter's remote desktop.
#include "support/processes.h"
#include "support/xserver.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int thresholdms = 600;
// What the compositor's timers and the start of a process inside the
// session may add to a moment.
constexpr double slack = 0.15;

// A compositor's session for one test, and the processes started inside it;
// they end first, the session with its whole process group.
class LabSession {
  public:
    explicit LabSession(const QString& kind) {
        ok_ = dir_.isValid() && script("start.sh", {kind, dir_.path()}) == 0;
    }
    ~LabSession() {
        for (const auto& p : clients_) {
            p->closeWriteChannel();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished();
        }
        stop();
    }
    LabSession(const LabSession&) = delete;
    LabSession& operator=(const LabSession&) = delete;

    bool ok() const { return ok_; }
    // Ends the compositor; the clients go on.
    void stop() { script("stop.sh", {dir_.path()}); }
    // Runs a program inside the session to its end; its exit code.
    int run(const QString& program, const QStringList& args) {
        return script("in-session.sh", QStringList{dir_.path(), program} + args);
    }
    // Starts the absence client inside the session; it ends with the session.
    QProcess* client(const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->start(lab("in-session.sh"),
                 QStringList{dir_.path(), foreveryone(ZARN_ABSENCE_CLIENT)} + args);
        clients_.push_back(std::move(p));
        return clients_.back().get();
    }

  private:
    static QString lab(const QString& name) { return QString(ZARN_WAYLAND_LAB) + "/" + name; }
    static int script(const QString& name, const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(lab(name), args);
        if (!p.waitForFinished(60000)) {
            endprocess(p);
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QTemporaryDir dir_;
    bool ok_ = false;
    std::vector<std::unique_ptr<QProcess>> clients_;
};

// The client's lines as they come: "sources ..." once, then "idle I ago S locked L".
class ClientLines {
  public:
    explicit ClientLines(QProcess* p) : p_(p) {}
    // Waits for the next line that starts with prefix; its remaining words.
    QStringList next(const QString& prefix, int timeoutms = 15000) {
        QStringList found;
        waitfor(
            [&] {
                while (p_->canReadLine()) {
                    const QString line = QString::fromUtf8(p_->readLine()).trimmed();
                    if (line.startsWith(prefix)) {
                        found = line.mid(prefix.size()).split(' ', Qt::SkipEmptyParts);
                        return true;
                    }
                }
                return p_->state() == QProcess::NotRunning;
            },
            timeoutms);
        return found;
    }

  private:
    QProcess* p_;
};

double elapsed(const QElapsedTimer& t) {
    return double(t.elapsed()) / 1000.0;
}

// Idle from the start, as no one has typed; then, twice: input ends it, and
// idle again from the threshold on.
void idlecycles(LabSession& lab, const QString& source, const std::function<int()>& input) {
    QProcess* client = lab.client({"watch", QString::number(thresholdms)});
    ClientLines lines(client);
    const QStringList sources = lines.next("sources ");
    ASSERT_FALSE(sources.isEmpty()) << "the client did not start";
    EXPECT_TRUE(sources[0].split(',').startsWith(source)) << qPrintable(sources[0]);
    ASSERT_FALSE(lines.next("idle 1").isEmpty());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(input(), 0);
        QElapsedTimer since;
        since.start();
        const QStringList back = lines.next("idle 0");
        ASSERT_FALSE(back.isEmpty()) << "input did not end the idle time";
        EXPECT_LT(back[1].toDouble(), slack);
        const QStringList idle = lines.next("idle 1");
        ASSERT_FALSE(idle.isEmpty());
        EXPECT_GE(elapsed(since), thresholdms / 1000.0 - slack) << "idle before the threshold";
        EXPECT_NEAR(idle[1].toDouble(), thresholdms / 1000.0, slack);
    }
}

// sway 1.7 offers org_kde_kwin_idle only; wtype's virtual keyboard is input.
TEST(AbsenceWayland, SwayKdeIdle) {
    LabSession lab("sway");
    ASSERT_TRUE(lab.ok());
    idlecycles(lab, "org-kde-kwin-idle", [&] { return lab.run("wtype", {"-k", "Shift_L"}); });
}

// KWin offers both protocols; the standard one is chosen.
TEST(AbsenceWayland, KWinExtIdleNotify) {
    LabSession lab("kwin");
    ASSERT_TRUE(lab.ok());
    idlecycles(lab, "ext-idle-notify", [&] { return lab.run(foreveryone(ZARN_ABSENCE_CLIENT), {"poke"}); });
}

// GNOME Shell has no idle protocol: its idle monitor on the session bus,
// with input through Mutter's remote desktop.
TEST(AbsenceWayland, GnomeIdleMonitor) {
    LabSession lab("gnome");
    ASSERT_TRUE(lab.ok());
    idlecycles(lab, "org.gnome.Mutter.IdleMonitor",
               [&] { return lab.run(foreveryone(ZARN_WAYLAND_TESTS "/absence_gnome_input.py"), {}); });
}

// The compositor ends while the user is idle: the client goes on, without
// its idle time, until it is told to end.
TEST(AbsenceWayland, CompositorGone) {
    LabSession lab("sway");
    ASSERT_TRUE(lab.ok());
    QProcess* client = lab.client({"watch", QString::number(thresholdms)});
    ClientLines lines(client);
    ASSERT_FALSE(lines.next("idle 1").isEmpty());
    lab.stop();
    EXPECT_FALSE(lines.next("idle 0").isEmpty());
    EXPECT_EQ(client->state(), QProcess::Running);
    client->closeWriteChannel();
    ASSERT_TRUE(client->waitForFinished(10000));
    EXPECT_EQ(client->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client->exitCode(), 0);
}

} // namespace
