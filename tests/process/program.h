// The real program as a user runs it: build/zarn on a private X server,
// with its Windows directory, state and config directories in a temporary
// directory of the test.
#pragma once

#include "support/xserver.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// The entry of extraenv that preloads the test faults of tests/support/seams.cpp.
inline const QString seams = QStringLiteral("LD_PRELOAD=" ZARN_SEAMS);

// The program's environment on top of base: its Windows, state and config
// directories in a test's home, a short tick and splash, and no away time
// by idleness (the tests of away time set ZARN_AWAY_MS themselves).
QProcessEnvironment homeenvironment(QProcessEnvironment base, const QString& home,
                                    int tickms = 200);

class Program {
  public:
    // args: the program's command line after its name.
    Program(XServer& x, const QString& home, int tickms = 200, const QStringList& extraenv = {},
            const QStringList& args = {});
    ~Program();
    bool waitwindow(int timeoutms = 20000); // the main window is mapped
    void signal(int sig);
    int waitexit(int timeoutms = 20000); // exit code, -1 when killed or still running
    bool running() const { return process_->state() == QProcess::Running; }
    qint64 pid() const { return process_->processId(); }
    QByteArray errors(); // what it wrote on standard error so far
    unsigned long window = 0;

  private:
    XServer& x_;
    std::unique_ptr<QProcess> process_;
    QByteArray errors_;
};

// A test's home for the program: windir, state and config directories.
struct ProgramHome {
    QTemporaryDir dir;
    QString windir() const { return dir.path() + "/win"; }
    QString state() const { return dir.path() + "/state/zarn"; }
    QString file(const QString& name) const { return windir() + "/" + name; }
    void ini(const QByteArray& text) const;
    QByteArray read(const QString& path) const;
    QString setting(const QString& section, const QString& key) const;
};

// What the program printed on the command line, and its status; -1 when it
// did not end by itself.
struct Outcome {
    int status = -1;
    QString out, err;
};
// The program on the command line, with no display to be had, at the pace of tickms.
Outcome zarn(const ProgramHome& home, const QStringList& args, int tickms = 200);

// A directory read-only for everyone, root too: a read-only bind mount of
// itself, until the object goes or end() is called.
class ReadOnly {
  public:
    explicit ReadOnly(const QString& dir);
    ~ReadOnly() { end(); }
    bool ok() const { return ok_; }
    void end();

  private:
    QByteArray at_;
    bool ok_ = false;
};

// The process stands stopped, as SIGSTOP leaves it.
bool stopped(qint64 pid);
