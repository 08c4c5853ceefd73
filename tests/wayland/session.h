// A headless sway session with Xwayland for a test, started and stopped by
// the lab's scripts (tests/wayland/lab). Compositors refuse to run as root:
// run as root, the session, its clients and the program run as the lab's
// user. Every client it started is stopped by its own process id, the
// session by its process group, and its folder goes with it.
#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <memory>
#include <vector>

class SwaySession {
  public:
    SwaySession();
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    bool ok() const { return ok_; }
    // Ends the compositor, Xwayland and whatever runs only through them.
    void stop();
    // A new compositor on the same runtime folder and Wayland display; its
    // IPC socket has a new name.
    bool start();
    // Stops the compositor's process (SIGSTOP) or lets it go on: one that
    // takes no requests, its sockets still open.
    bool freeze(bool frozen);

    // The environment of a client inside the session, as the desktop gives it.
    QProcessEnvironment environment() const;
    // Hands a path (a folder with all it holds) to the session's user.
    void give(const QString& path) const;
    // Starts a client as the session's user; stopped at the end.
    QProcess* spawn(const QString& program, const QStringList& args,
                    const QProcessEnvironment& env);
    QProcess* spawn(const QString& program, const QStringList& args) {
        return spawn(program, args, environment());
    }
    // Runs a program inside the session to its end; its standard output.
    QString run(const QString& program, const QStringList& args,
                const QProcessEnvironment& env) const;
    QString run(const QString& program, const QStringList& args) const {
        return run(program, args, environment());
    }
    QString swaymsg(const QString& command) const { return run("swaymsg", {command}); }

    // The window sway knows by this exact title, or by this process id;
    // empty when there is none.
    QJsonObject window(const QString& title) const;
    QJsonObject windowofpid(qint64 pid) const;
    bool waitwindow(const QString& title);
    // Gives the window the focus and waits until sway says it has it.
    bool focus(const QJsonObject& window);

  private:
    pid_t compositor() const;
    // A process started through p runs as the session's user.
    void asuser(QProcess& p) const;
    QJsonObject find(const QString& key, const QJsonValue& value) const;

    QTemporaryDir dir_;
    QString run_;
    QString display_;
    QString swaysock_;
    bool ok_ = false;
    bool asuser_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::vector<std::unique_ptr<QProcess>> clients_;
};
