#include "support/xserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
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

XServer::XServer(bool windowmanager) {
    // A display is free when neither its lock nor its socket exists.
    int n = 90 + int(QCoreApplication::applicationPid() % 400);
    for (;; ++n) {
        if (!QFile::exists(QString("/tmp/.X%1-lock").arg(n)) &&
            !QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
            break;
    }
    display_ = QString(":%1").arg(n);
    QProcess* x =
        spawn("Xvfb", {display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
    const QString socket = QString("/tmp/.X11-unix/X%1").arg(n);
    ok_ = waitfor([&] { return QFile::exists(socket) || x->state() == QProcess::NotRunning; }) &&
          x->state() == QProcess::Running;
    if (!ok_) return;
    if (windowmanager) {
        spawn("openbox", {"--sm-disable"});
        // openbox is ready once it has set _NET_SUPPORTING_WM_CHECK on the root window.
        ok_ = waitfor([&] {
            return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
        });
    }
}

XServer::~XServer() {
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it)
        stop(it->get());
}

void XServer::stop(QProcess* p) {
    if (p->state() == QProcess::NotRunning) return;
    ::kill(pid_t(p->processId()), SIGTERM);
    if (!p->waitForFinished(3000)) {
        p->kill();
        p->waitForFinished(3000);
    }
}

QProcessEnvironment XServer::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

QProcess* XServer::spawn(const QString& program, const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(environment());
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(program, args);
    p->waitForStarted(5000);
    processes_.push_back(std::move(p));
    return processes_.back().get();
}

QString XServer::run(const QString& program, const QStringList& args, int* exitcode) {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(program, args);
    p.waitForFinished(15000);
    if (exitcode) *exitcode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

unsigned long XServer::waitwindow(const QString& name, int timeoutms) {
    unsigned long id = 0;
    waitfor(
        [&] {
            QString out =
                run("xdotool", {"search", "--name", "^" + QRegularExpression::escape(name) + "$"});
            id = out.split('\n', Qt::SkipEmptyParts).value(0).toULong();
            return id != 0;
        },
        timeoutms);
    return id;
}

void XServer::activate(unsigned long window) {
    run("xdotool", {"windowactivate", "--sync", QString::number(window)});
}
