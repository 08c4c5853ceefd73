/*
 * Starts the real binary in a test's own directories and lets the test watch and end it. Program
 * keeps a windowed run going on a private X server, while zarn() runs one command line to its end
 * without a display. Both build on homeenvironment(), so a run finds the files that ProgramHome
 * writes and reads under the same home. ReadOnly and stopped() give tests a failing disk and a
 * view of a halted process.
 */
#include "program.h"

#include "platform/profile.h"
#include "support/processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <iostream>

#include <signal.h>
#include <sys/mount.h>

QProcessEnvironment homeenvironment(QProcessEnvironment env, const QString& home, int tickms) {
    env.insert("ZARN_WINDIR", home + "/win");
    env.insert("XDG_STATE_HOME", home + "/state");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("ZARN_TICK_MS", QString::number(tickms));
    env.insert("ZARN_SPLASH_MS", "50");
    // No test types unless it is about away time: the rule of idle time is
    // off, or the private server's untouched input would hold every new task.
    env.insert("ZARN_AWAY_MS", "0");
    env.insert("LC_ALL", "C.UTF-8");
    return env;
}

Program::Program(XServer& x, const QString& home, int tickms, const QStringList& extraenv,
                 const QStringList& args)
    : x_(x) {
    QProcessEnvironment env = homeenvironment(x.environment(), home, tickms);
    // Applied last, so a test's entry replaces a default. Only the first '=' splits:
    // "ZARN_AWAY_MS=" sets an empty value, and "A=b=c" gives A the value "b=c".
    for (const QString& e : extraenv)
        env.insert(e.section('=', 0, 0), e.section('=', 1));
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(env);
    // Standard error is kept for the test, and still shown.
    process_->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QObject::connect(process_.get(), &QProcess::readyReadStandardError, [this] {
        const QByteArray text = process_->readAllStandardError();
        errors_ += text;
        std::cerr << text.toStdString();
    });
    endswithtest(*process_);
    process_->start(ZARN_BINARY, args);
    process_->waitForStarted(10000);
}

Program::~Program() {
    // SIGKILL cannot be caught, so a run still going here saves nothing; tests of a clean quit
    // call signal() and waitexit() first.
    if (signalprocess(*process_, SIGKILL)) process_->waitForFinished(5000);
}

bool Program::waitwindow(int timeoutms) {
    // The splash has the same name; the main window is the one that starts minimised.
    window = 0;
    return waitfor(
               [&] {
                   const QStringList ids =
                       x_.run("xdotool", {"search", "--all", "--pid", QString::number(pid()),
                                          "--name", "^Zarn$"})
                           .split('\n', Qt::SkipEmptyParts);
                   for (const QString& id : ids)
                       if (x_.run("xprop", {"-id", id, "WM_STATE"}).contains("Iconic"))
                           window = id.toULong();
                   // A program that has ended stops the wait early; window is then still 0, which
                   // makes the result false.
                   return window != 0 || !running();
               },
               timeoutms) &&
           window != 0;
}

void Program::signal(int sig) {
    signalprocess(*process_, sig);
}

QByteArray Program::errors() {
    // The handler that fills errors_ runs from Qt's event loop, so pending output is delivered
    // here first.
    QCoreApplication::processEvents();
    return errors_;
}

int Program::waitexit(int timeoutms) {
    waitfor([&] { return !running(); }, timeoutms);
    if (running() || process_->exitStatus() != QProcess::NormalExit) return -1;
    return process_->exitCode();
}

void ProgramHome::ini(const QByteArray& text) const {
    QDir().mkpath(windir());
    QFile f(file("zarn.ini"));
    if (f.open(QIODevice::WriteOnly)) f.write(text);
}

QByteArray ProgramHome::read(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString ProgramHome::setting(const QString& section, const QString& key) const {
    // The default tells a missing key from one that is present but empty.
    return profilestring(file("zarn.ini"), section, key, "<absent>");
}

Outcome zarn(const ProgramHome& home, const QStringList& args, int tickms) {
    QProcessEnvironment env =
        homeenvironment(QProcessEnvironment::systemEnvironment(), home.dir.path(), tickms);
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(ZARN_BINARY, args);
    Outcome r;
    // The untouched Outcome keeps status -1 and empty texts after a timeout or a crash.
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit) return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

ReadOnly::ReadOnly(const QString& dir) : at_(QFile::encodeName(dir)) {
    ok_ = ::mount(at_.constData(), at_.constData(), nullptr, MS_BIND, nullptr) == 0;
    // Linux ignores MS_RDONLY while making a bind mount, so a second call remounts it read-only.
    if (ok_)
        ok_ = ::mount(nullptr, at_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                      nullptr) == 0;
}

void ReadOnly::end() {
    // Repeats until nothing is mounted there, which also clears a bind whose remount failed and
    // makes a second end() harmless.
    while (::umount(at_.constData()) == 0) {
    }
}

bool stopped(qint64 pid) {
    QFile stat("/proc/" + QString::number(pid) + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    // The name in parentheses may itself hold ')' or spaces, hence the last one: in "42 (zarn) T
    // 1" it is at 8, and the state at 10.
    return text.mid(text.lastIndexOf(')') + 2, 1) == "T";
}
