#include "wayland/session.h"

#include "support/xserver.h"
#include "support/processes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString lab(const QString& script) {
    return QStringLiteral(ZARN_WAYLAND_LAB) + "/" + script;
}

QJsonObject findnode(const QJsonObject& node, const QString& key, const QJsonValue& value) {
    if (node.contains("shell") && node[key] == value) return node;
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node[children].toArray()) {
            QJsonObject found = findnode(child.toObject(), key, value);
            if (!found.isEmpty()) return found;
        }
    }
    return {};
}

} // namespace

SwaySession::SwaySession() {
    // The test's own folder is root's: the session's user passes through it.
    if (!dir_.isValid() || ::chmod(QFile::encodeName(dir_.path()).constData(), 0711) != 0) return;
    run_ = dir_.path() + "/run";
    ok_ = start();
}

SwaySession::~SwaySession() {
    for (auto it = clients_.rbegin(); it != clients_.rend(); ++it) {
        endprocess(**it, 3000);
    }
    stop();
}

bool SwaySession::start() {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start("sh", {lab("start.sh"), "sway", run_, "--xwayland"});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    // The scripts made the user if it was missing.
    if (::getuid() == 0) {
        const QByteArray name =
            qEnvironmentVariableIsEmpty("LAB_USER") ? "zarnlab" : qgetenv("LAB_USER");
        const passwd* user = ::getpwnam(name.constData());
        if (!user) return false;
        asuser_ = true;
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
    }
    // Named after sway's process id: an earlier sway's may still lie beside it.
    QFile pid(run_ + "/compositor.pid");
    if (!pid.open(QIODevice::ReadOnly)) return false;
    const QStringList socks = QDir(run_).entryList(
        {"sway-ipc.*." + QString::fromUtf8(pid.readAll()).trimmed() + ".sock"}, QDir::System);
    if (socks.isEmpty()) return false;
    swaysock_ = run_ + "/" + socks.first();
    // Xwayland's display, as sway hands it to the programs it starts.
    const QString file = run_ + "/display";
    display_.clear();
    swaymsg(
        R"(exec echo "$DISPLAY" > "$XDG_RUNTIME_DIR/display.new" && mv "$XDG_RUNTIME_DIR/display.new" "$XDG_RUNTIME_DIR/display")");
    if (!waitfor([&] { return QFile::exists(file); })) return false;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) display_ = QString::fromUtf8(f.readAll()).trimmed();
    QFile::remove(file);
    return !display_.isEmpty();
}

pid_t SwaySession::compositor() const {
    QFile file(run_ + "/compositor.pid");
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

bool SwaySession::freeze(bool frozen) {
    const pid_t sway = compositor();
    return sway > 0 && ::kill(sway, frozen ? SIGSTOP : SIGCONT) == 0;
}

void SwaySession::stop() {
    if (run_.isEmpty()) return;
    // sway alone first: ended with Xwayland in the same instant, it hangs
    // until killed and leaves its sockets and X display behind.
    const pid_t sway = compositor();
    if (sway > 0 && ::kill(sway, SIGTERM) == 0) waitfor([&] { return ::kill(sway, 0) != 0; });
    QProcess::execute("sh", {lab("stop.sh"), run_});
}

QProcessEnvironment SwaySession::environment() const {
    QProcessEnvironment env;
    env.insert("HOME", run_ + "/home");
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("XDG_RUNTIME_DIR", run_);
    env.insert("XDG_SESSION_TYPE", "wayland");
    env.insert("XDG_CURRENT_DESKTOP", "sway");
    env.insert("WAYLAND_DISPLAY", "wayland-1");
    env.insert("SWAYSOCK", swaysock_);
    env.insert("DISPLAY", display_);
    env.insert("LC_ALL", "C.UTF-8");
    passsanitizeroptions(env);
    // Leaks of Qt's Wayland platform are known by its frames (tests/lsan.supp),
    // which the fast unwinder does not reach through libwayland-client.
    if (env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":fast_unwind_on_malloc=0");
    return env;
}

void SwaySession::give(const QString& path) const {
    if (!asuser_) return;
    QProcess::execute("chown", {"-R", QString("%1:%2").arg(uid_).arg(gid_), path});
}

void SwaySession::asuser(QProcess& p) const {
    // Where the session's user may enter: the checkout may be private, and a
    // terminal starts its shell in the folder it was started in.
    p.setWorkingDirectory(run_ + "/home");
    if (!asuser_) return endswithtest(p);
    runasuser(p, uid_, gid_);
}

QProcess* SwaySession::spawn(const QString& program, const QStringList& args,
                             const QProcessEnvironment& env) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    asuser(*p);
    p->start(program, args);
    p->waitForStarted(5000);
    clients_.push_back(std::move(p));
    return clients_.back().get();
}

QString SwaySession::run(const QString& program, const QStringList& args,
                         const QProcessEnvironment& env) const {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    asuser(p);
    p.start(program, args);
    p.waitForFinished(15000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QJsonObject SwaySession::find(const QString& key, const QJsonValue& value) const {
    const QByteArray tree = run("swaymsg", {"-r", "-t", "get_tree"}).toUtf8();
    return findnode(QJsonDocument::fromJson(tree).object(), key, value);
}

QJsonObject SwaySession::window(const QString& title) const {
    return find("name", title);
}

QJsonObject SwaySession::windowofpid(qint64 pid) const {
    return find("pid", pid);
}

bool SwaySession::waitwindow(const QString& title) {
    return waitfor([&] { return !window(title).isEmpty(); });
}

bool SwaySession::focus(const QJsonObject& window) {
    const QJsonValue id = window["id"];
    const QString command = QString("[con_id=%1] focus").arg(id.toInteger());
    // Asked again until sway reports it: a window still mapping lets it pass.
    return waitfor([&] {
        swaymsg(command);
        return waitfor([&] { return find("id", id)["focused"].toBool(); }, 500);
    });
}
