// The window sources of Wayland sessions: one tick with the source's last
// report cached (Tick), and the program's CPU for one focus change, from the
// compositor's message to the new sample (Event). Each source hears a
// stand-in of its compositor: a sway IPC socket served by a thread of the
// benchmark, the tests' wlr display (tests/wayland/fakewlr), and a caller
// of Zarn's method on a private bus (tests/wayland/fakecompositor.py) for
// GNOME Shell and KWin, whose tick turns the last report into a sample.
// BM_SampleWindow (bench_sample.cpp) is the X11 tick to hold them to.
#include "core/state.h"
#include "platform/bus/tracker.h"
#include "platform/windowsources/swaywindowsystem.h"
#include "platform/windowsources/windowsources.h"
#include "platform/windowsources/windowreports.h"
#include "platform/windowsources/wlrwindowsystem.h"
#include "support/processes.h"
#include "support/scopedenv.h"
#include "support/xserver.h"
#include "wayland/privatebus.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// Handles events until the sample is what was asked for.
template <class Source> bool until(Source& source, const QByteArray& title) {
    for (int i = 0; i < 100000 && source.sample().title != title; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return source.sample().title == title;
}

// The titles the focused window takes in turn, one a focus change.
QByteArray nexttitle(int64_t n) {
    return n % 2 ? "Editor - notes" : "Terminal";
}

// One tick, and one focus change after another, for a source that has its
// first report: change(title) makes the compositor report a window so titled.
template <class Source>
void measure(benchmark::State& state, Source& source,
             const std::function<void(const QByteArray&)>& change) {
    if (state.range(0) == 0) {
        ActiveWindow a;
        for (auto _ : state) {
            a = source.sample();
            benchmark::DoNotOptimize(a);
        }
        return;
    }
    int64_t n = 0;
    for (auto _ : state) {
        const QByteArray title = nexttitle(++n);
        change(title);
        if (!until(source, title)) return state.SkipWithError("the report did not come");
    }
}

// A sway IPC socket: the tree and the subscription's answer at once, then a
// window event for every title written to the thread's pipe.
class FakeSway {
  public:
    FakeSway() {
        path_ = dir_.path() + "/sway.sock";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, QFile::encodeName(path_).constData(),
                     sizeof address.sun_path - 1);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        ::pipe(pipe_);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeSway() {
        ::close(pipe_[1]);
        thread_.join();
        ::close(pipe_[0]);
        ::close(listener_);
    }
    QByteArray path() const { return QFile::encodeName(path_); }
    void focus(const QByteArray& title) {
        const QByteArray line = title + "\n";
        ::write(pipe_[1], line.constData(), size_t(line.size()));
    }

  private:
    static QJsonObject window(const QByteArray& title) {
        return {{"id", 10},
                {"type", "con"},
                {"name", QString(title)},
                {"shell", "xdg_shell"},
                {"focused", true},
                {"pid", qint64(::getpid())},
                {"app_id", "editor"},
                {"nodes", QJsonArray()},
                {"floating_nodes", QJsonArray()}};
    }
    static void send(int fd, uint32_t type, const QJsonObject& body) {
        const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
        QByteArray m("i3-ipc");
        const auto length = uint32_t(payload.size());
        m.append(reinterpret_cast<const char*>(&length), 4);
        m.append(reinterpret_cast<const char*>(&type), 4);
        m += payload;
        ::send(fd, m.constData(), size_t(m.size()), MSG_NOSIGNAL);
    }
    void serve() {
        const int fd = ::accept(listener_, nullptr, nullptr);
        send(fd, 2, {{"success", true}});
        const QJsonObject workspace{{"id", 2},
                                    {"type", "workspace"},
                                    {"nodes", QJsonArray{window("Terminal")}},
                                    {"floating_nodes", QJsonArray()}};
        send(fd, 4,
             {{"id", 1},
              {"type", "root"},
              {"nodes", QJsonArray{workspace}},
              {"floating_nodes", QJsonArray()}});
        QByteArray pending;
        char buf[4096];
        for (ssize_t n; (n = ::read(pipe_[0], buf, sizeof buf)) > 0;) {
            pending.append(buf, n);
            for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
                send(fd, 0x80000003u,
                     {{"change", "title"}, {"container", window(pending.left(end))}});
        }
        ::close(fd);
    }

    QTemporaryDir dir_;
    QString path_;
    int listener_ = -1;
    int pipe_[2] = {-1, -1};
    std::thread thread_;
};

void BM_SwaySource(benchmark::State& state) {
    FakeSway sway;
    SwayWindowSystem source(sway.path(), {maxtextlength});
    if (!source.working() || !until(source, "Terminal"))
        return state.SkipWithError("no answer from the sway socket");
    measure(state, source, [&](const QByteArray& title) { sway.focus(title); });
}
BENCHMARK(BM_SwaySource)->ArgName("event")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WlrSource(benchmark::State& state) {
    QTemporaryDir runtime;
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", runtime.path());
    env.set("WAYLAND_DISPLAY", "bench-wlr");
    env.unset("DISPLAY");
    QProcess display;
    display.setStandardOutputFile(QProcess::nullDevice());
    display.start(ZARN_FAKEWLR, {});
    display.write("new\t1\tTerminal\tzarn.bench\nactivate\t1\n");
    if (!waitfor([&] { return QFile::exists(runtime.path() + "/bench-wlr"); }))
        return state.SkipWithError("no wlr display");
    WlrWindowSystem source({maxtextlength}, WaylandConnection::open({}));
    if (!source.working() || !until(source, "Terminal"))
        return state.SkipWithError("no answer from the wlr display");
    measure(state, source, [&](const QByteArray& title) {
        display.write("title\t1\t" + title + "\n");
        display.waitForBytesWritten();
    });
    display.kill();
    display.waitForFinished();
}
BENCHMARK(BM_WlrSource)->ArgName("event")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// GNOME Shell's and KWin's sources tick on what their compositor's side last
// reported through Zarn's method: this turns it into a sample as they do.
class ReportedSource {
  public:
    ReportedSource(WindowReports& r) : r_(r) {}
    ActiveWindow sample() {
        return r_.focused() ? activewindow(*r_.focused(), maxtextlength) : ActiveWindow{};
    }

  private:
    WindowReports& r_;
};

void BM_ReportedSource(benchmark::State& state) {
    PrivateBus bus;
    constexpr auto compositor = "org.example.Compositor";
    QProcess caller;
    caller.setStandardOutputFile(QProcess::nullDevice());
    caller.start("/usr/bin/python3", {ZARN_FAKE_COMPOSITOR, bus.address()});
    caller.write(QByteArray("own\t") + compositor + "\n");
    ZarnBus zarn(bus.connection());
    WindowReports reports(zarn, compositor);
    ReportedSource source(reports);
    const auto report = [&](const QByteArray& title) {
        caller.write("report\t" + title + "\t" + QByteArray::number(caller.processId()) +
                     "\teditor\t\t0\n");
        caller.waitForBytesWritten();
    };
    if (!waitfor([&] {
            return reports.name() == WindowReports::Name::Owned && !reports.owner().isEmpty();
        }))
        return state.SkipWithError("no compositor on the private bus");
    report("Terminal");
    if (!until(source, "Terminal")) return state.SkipWithError("no report");
    measure(state, source, report);
    caller.kill();
    caller.waitForFinished();
}
BENCHMARK(BM_ReportedSource)->ArgName("event")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What a tick costs the tracker on the bus: the status compared, and a
// signal sent where the task changed (change 1), with a listener on the bus
// that reads them; never a call waited on.
void BM_TrackerStatus(benchmark::State& state) {
    PrivateBus bus;
    ZarnBus zarn(bus.connection());
    Tracker tracker(zarn);
    QProcess listener;
    listener.setStandardOutputFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    listener.setProcessEnvironment(env);
    listener.start("gdbus", {"monitor", "--session", "--dest", ZarnBus::service});
    if (!waitfor([&] { return zarn.name() == ZarnBus::Name::Owned; }))
        return state.SkipWithError("no name on the private bus");
    TrackerStatus s;
    s.program = "/usr/bin/xterm";
    for (auto _ : state) {
        s.todayseconds += 30;
        if (state.range(0)) s.maintitle = s.todayseconds % 60 ? "make build" : "make test";
        tracker.setstatus(s);
        QCoreApplication::processEvents();
    }
    listener.kill();
    listener.waitForFinished();
}
BENCHMARK(BM_TrackerStatus)->ArgName("change")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

// A Wayland session on the display named, without X11 or sway.
void waylandsession(ScopedEnv& env, const QString& display) {
    env.set("XDG_SESSION_TYPE", "wayland");
    env.set("WAYLAND_DISPLAY", display);
    env.unset("DISPLAY");
    env.unset("SWAYSOCK");
}

// The tick of a Wayland session where no window source works (no display
// reached, the compositors' names once on the bus), with the session bus's
// daemon stopped: what the desktop offers is read as it keeps it, and the
// sources are looked for again after a back-off, so no tick waits on the bus.
void BM_NoSourceStalledBus(benchmark::State& state) {
    PrivateBus bus;
    ScopedEnv env;
    env.set("DBUS_SESSION_BUS_ADDRESS", bus.address());
    waylandsession(env, "zarn-bench-no-display");
    env.unset("ZARN_WINDOW_SOURCE");
    // The application took the process's session bus before the bus was set.
    Desktop desktop(bus.connection());
    ChosenWindowSystem windows(desktop, {maxtextlength});
    if (!bus.signal(SIGSTOP)) {
        state.SkipWithError("the bus's daemon does not run");
        return;
    }
    // A start on the stalled bus, connected already: the names are asked
    // without waiting for them.
    const auto before = std::chrono::steady_clock::now();
    bool onbus = false;
    {
        Desktop again(bus.connection());
        ChosenWindowSystem chosen(again, {maxtextlength});
        onbus = again.offers().sessionbus;
    }
    state.counters["start_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    for (auto _ : state)
        benchmark::DoNotOptimize(windows.sample());
    bus.signal(SIGCONT);
    state.counters["source"] = windows.sourcename() == "none" ? 0 : 1;
    state.counters["on_bus"] = desktop.offers().sessionbus && onbus;
}
BENCHMARK(BM_NoSourceStalledBus)->Unit(benchmark::kMicrosecond)->MinTime(3);

// The same with a stalled compositor instead (the wlr display stopped, the
// wlr source forced): the start waits for the registry up to its bound
// (start_ms); a try asks without waiting and gives up after a second, so no
// tick waits on the compositor (longest_ms), with the event loop run between
// ticks as the program runs it; "tries" counts the sources made.
void BM_NoSourceStalledCompositor(benchmark::State& state) {
    QTemporaryDir runtime;
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", runtime.path());
    waylandsession(env, "bench-wlr");
    env.set("ZARN_WINDOW_SOURCE", "wlr");
    QProcess display;
    display.setStandardOutputFile(QProcess::nullDevice());
    display.start(ZARN_FAKEWLR, {});
    if (!waitfor([&] { return QFile::exists(runtime.path() + "/bench-wlr"); }) ||
        !signalprocess(display, SIGSTOP))
        return state.SkipWithError("no wlr display");
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    Desktop desktop(std::nullopt);
    int tries = 0;
    WindowSourceTable table = windowsourcetable();
    for (WindowSourceRow& row : table)
        row.make = [&tries, make = row.make](Desktop& d, const SourceSettings& s) {
            ++tries;
            return make(d, s);
        };
    ChosenWindowSystem windows(desktop, {maxtextlength}, table);
    state.counters["start_ms"] =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    Clock::duration longest{};
    for (auto _ : state) {
        const auto before = Clock::now();
        benchmark::DoNotOptimize(windows.sample());
        longest = std::max(longest, Clock::now() - before);
        QCoreApplication::processEvents();
    }
    state.counters["longest_ms"] = std::chrono::duration<double, std::milli>(longest).count();
    state.counters["tries"] = tries;
    state.counters["source"] = windows.sourcename() == "none" ? 0 : 1;
    signalprocess(display, SIGCONT);
    display.kill();
    display.waitForFinished();
}
BENCHMARK(BM_NoSourceStalledCompositor)->Unit(benchmark::kMicrosecond)->MinTime(8);
