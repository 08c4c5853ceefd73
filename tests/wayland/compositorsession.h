// A headless KWin or GNOME Shell session with Xwayland, started by the lab
// scripts (tests/wayland/lab), and the programs a test runs inside it: as
// the lab user when the tests run as root, with the session's environment.
// Everything it started ends with it, by its process group or its id.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <sys/types.h>

class CompositorSession {
  public:
    explicit CompositorSession(const QString& kind); // "kwin" or "gnome"
    ~CompositorSession();
    CompositorSession(const CompositorSession&) = delete;
    CompositorSession& operator=(const CompositorSession&) = delete;

    // Starts the compositor and waits for its Xwayland; again after stop().
    // GNOME Shell comes with the test's own extension, which focuses windows,
    // and leaves its overview, where no window has the focus.
    bool start();
    // Ends the compositor with its whole process group; the programs started
    // inside go first.
    void stop();

    QString dir() const { return base_.path() + "/run"; } // its XDG_RUNTIME_DIR
    QString home() const { return dir() + "/home"; }
    // The test's own files that the session's user may read.
    QString scratch() const { return base_.path(); }
    // Copies a file into scratch (name may hold a folder), readable and
    // runnable by the session's user.
    QString share(const QString& file, const QString& name);

    QProcessEnvironment environment() const;
    // Runs a program inside the session to its end; its output, errors too.
    QString run(const QString& program, const QStringList& args, int* exitcode = nullptr);
    // Starts a program inside the session, stopped at stop(); env adds
    // NAME=value pairs to the session's environment.
    QProcess* spawn(const QString& program, const QStringList& args, const QStringList& env = {},
                    QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel);
    // A method call on the session bus; its answer, empty when it failed.
    QString call(const QString& service, const QString& path, const QString& method,
                 const QStringList& args = {});
    // Gives the focus to the window with this title, as a click would.
    void focus(const QString& title);
    // KWin: runs a script once.
    void kwinscript(const QString& code);
    // GNOME Shell: turns on an extension that the shell found at its start.
    bool enableextension(const QString& uuid);
    QString gnomeextensions() const { return home() + "/.local/share/gnome-shell/extensions"; }

  private:
    void runas(QProcess& p) const;
    bool findxwayland();
    bool startgnome();

    QString kind_;
    QTemporaryDir base_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool started_ = false;
    QString display_, xauthority_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// The real program inside a session, on the named window source, with every
// tick credited and autosaved.
class SessionZarn {
  public:
    // keeperrors: its standard error is kept for errors() rather than passed on.
    SessionZarn(CompositorSession& s, const QString& source, const QString& windir,
                int tickms = 100, bool keeperrors = false);
    ~SessionZarn();
    bool running() const { return process_->state() == QProcess::Running; }
    qint64 pid() const { return process_->processId(); }
    // Its start-up is over: zarn.ini names the autosave file.
    bool loaded() const;
    // The autosave as it is now: every task line as of the last tick.
    QByteArray autosave() const;
    // Waits until the autosave holds a task line with this text.
    bool autosaved(const QString& text, int timeoutms = 20000) const;
    // Ends the program with SIGTERM as a logout would; zarn.log, empty when
    // the program did not end cleanly.
    QByteArray quit();
    // The same; its exit status, -1 when it did not end by itself.
    int end();
    // What it wrote to standard error so far, where it keeps it; passed on
    // to the test's own as it is read.
    QByteArray errors();

  private:
    QString autosavefile() const;
    QString windir_;
    QProcess* process_;
    QByteArray errors_;
};

QByteArray readwhole(const QString& path);
