#include "support/xserver.h"
#include "support/processes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <signal.h>

bool waitfor(const std::function<bool()>& cond, int timeoutms) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

XServer::XServer(bool windowmanager, bool tcp, const QStringList& serverargs)
    : windowmanager_(windowmanager), tcp_(tcp), serverargs_(serverargs) {
    // A display is free when neither its lock nor its socket exists.
    int n = 90 + int(QCoreApplication::applicationPid() % 400);
    for (;; ++n) {
        if (!QFile::exists(QString("/tmp/.X%1-lock").arg(n)) &&
            !QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
            break;
    }
    display_ = QString(":%1").arg(n);
    ok_ = start();
}

bool XServer::start() {
    QProcess* x = spawn("Xvfb", QStringList{display_, "-screen", "0", "1280x1024x24",
                                            tcp_ ? "-listen" : "-nolisten", "tcp", "-noreset"} +
                                    serverargs_);
    const QString socket = QString("/tmp/.X11-unix/X%1").arg(display_.mid(1));
    if (!waitfor([&] { return QFile::exists(socket) || x->state() == QProcess::NotRunning; }) ||
        x->state() != QProcess::Running)
        return false;
    if (!windowmanager_) return true;
    // openbox claims the screen before it is ready to manage windows, and a
    // window mapped in between may wait seconds to be shown; it runs its
    // start-up command once it is ready, and that command marks the root window.
    spawn("openbox",
          {"--sm-disable", "--startup", "xprop -root -f ZARN_READY 32c -set ZARN_READY 1"});
    return waitfor([&] { return run("xprop", {"-root", "ZARN_READY"}).contains("= 1"); });
}

XServer::~XServer() {
    shutdown();
}

void XServer::shutdown() {
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it)
        stop(it->get());
    processes_.clear();
}

void XServer::freeze(bool frozen) {
    if (!processes_.empty()) signalprocess(*processes_.front(), frozen ? SIGSTOP : SIGCONT);
}

void XServer::stop(QProcess* p) {
    endprocess(*p, 3000);
}

QProcessEnvironment XServer::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    env.remove("QT_QPA_PLATFORM");
    // An X11 session of its own, whatever desktop the tests run in.
    env.insert("XDG_SESSION_TYPE", "x11");
    env.remove("WAYLAND_DISPLAY");
    env.remove("SWAYSOCK");
    env.remove("ZARN_WINDOW_SOURCE");
    return env;
}

QProcess* XServer::spawn(const QString& program, const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(environment());
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    endswithtest(*p);
    p->start(program, args);
    p->waitForStarted(5000);
    processes_.push_back(std::move(p));
    return processes_.back().get();
}

QProcess* XServer::spawndialog(const QString& main, const QString& dialog) {
    QProcess* wish = spawn("wish", {});
    wish->write(QString("wm title . {%1}\ntoplevel .d\nwm title .d {%2}\nwm transient .d .\n")
                    .arg(main, dialog)
                    .toUtf8());
    return wish;
}

QString XServer::run(const QString& program, const QStringList& args, int* exitcode) {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(program, args);
    p.waitForFinished(15000);
    if (exitcode) *exitcode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

namespace {

// xdotool matches names with POSIX regular expressions: only their special
// characters are escaped, so other characters, also non-ASCII, stand for themselves.
QString regexliteral(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (QStringLiteral(".[]()*+?{}|^$\\").contains(c)) out += '\\';
        out += c;
    }
    return out;
}

} // namespace

unsigned long XServer::waitwindow(const QString& name, int timeoutms) {
    unsigned long id = 0;
    waitfor(
        [&] {
            QString out = run("xdotool", {"search", "--name", "^" + regexliteral(name) + "$"});
            id = out.split('\n', Qt::SkipEmptyParts).value(0).toULong();
            return id != 0;
        },
        timeoutms);
    return id;
}

bool XServer::waitshown(unsigned long window, int timeoutms) {
    return waitfor(
        [&] {
            return run("xwininfo", {"-id", QString::number(window)}).contains("IsViewable");
        },
        timeoutms);
}

void XServer::activate(unsigned long window) {
    // A window manager still starting, or a window not yet mapped, lets the
    // request pass unheeded: ask again until the window is the active one.
    const QString id = QString::number(window);
    waitfor([&] {
        run("xdotool", {"windowactivate", id});
        return waitfor([&] { return run("xdotool", {"getactivewindow"}).trimmed() == id; }, 500);
    });
}
