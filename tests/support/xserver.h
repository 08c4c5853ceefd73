// A private X server for a test: Xvfb on a free display with openbox, and
// the client programs a test starts on it. Everything it started is stopped,
// by its own process id, when it goes.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class XServer {
  public:
    // With tcp, clients may also connect through the loopback network;
    // serverargs go to Xvfb as well (an extension turned off, a client limit).
    explicit XServer(bool windowmanager = true, bool tcp = false,
                     const QStringList& serverargs = {});
    ~XServer();
    // Stops every program it started, the server last.
    void shutdown();
    // Starts the server, and the window manager if it had one, again on the
    // same display after a shutdown.
    bool start();
    // Stops the server's process or lets it go on: a server that takes no
    // requests, with its connections still open.
    void freeze(bool frozen);
    bool ok() const { return ok_; }
    QString display() const { return display_; }
    // The environment for a client of this server.
    QProcessEnvironment environment() const;
    // Starts a program on this display; stopped with the server.
    QProcess* spawn(const QString& program, const QStringList& args);
    // A Tk program with a main window and a dialog transient for it.
    QProcess* spawndialog(const QString& main, const QString& dialog);
    // Runs a program on this display to its end; its standard output.
    QString run(const QString& program, const QStringList& args, int* exitcode = nullptr);
    // Waits until a window with exactly this name exists; its id or 0.
    unsigned long waitwindow(const QString& name, int timeoutms = 10000);
    // Waits until the window is mapped and all its ancestors too.
    bool waitshown(unsigned long window, int timeoutms = 10000);
    void activate(unsigned long window);
    void stop(QProcess* process);

  private:
    bool ok_ = false;
    bool windowmanager_;
    bool tcp_;
    QStringList serverargs_;
    QString display_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// Waits up to timeoutms for cond, handling events meanwhile.
bool waitfor(const std::function<bool()>& cond, int timeoutms = 10000);
