/*
 * Runs a headless desktop session and the programs a test needs inside it. Starting it runs a lab
 * script, then polls /proc for the Xwayland in the compositor's process group, whose command line
 * yields the display and authority that later programs get in their environment. Bus calls and
 * other short programs run to their end through run(), while spawn() keeps long-lived ones in a
 * list that stop() empties before it ends the compositor. SessionZarn borrows its process from
 * that list, so it has to be destroyed before its session is stopped.
 */
#include "wayland/compositorsession.h"

#include "platform/profile.h"
#include "support/xserver.h"
#include "support/processes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {

QString lab(const QString& script) {
    return QStringLiteral(ZARN_WAYLAND_LAB "/") + script;
}

// Does nothing without root, because the session's programs then run as the test's own user.
// Entries below the top go through lchown, so a symbolic link changes owner itself and its target
// does not.
void chownall(const QString& path, uid_t uid, gid_t gid) {
    if (::geteuid() != 0) return;
    ::chown(QFile::encodeName(path).constData(), uid, gid);
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ::lchown(QFile::encodeName(it.next()).constData(), uid, gid);
}

// The fields of /proc/PID/stat after the command name.
QStringList statfields(const QString& pid) {
    // The command name may hold spaces and parentheses, so the split starts two characters after
    // the last ')'. From "12 (a b) S 1 12" come S, 1 and 12: index 2 is the process group.
    const QByteArray stat = readwhole("/proc/" + pid + "/stat");
    return QString::fromLatin1(stat.mid(stat.lastIndexOf(')') + 2)).split(' ');
}

void end(QProcess& p) {
    endprocess(p);
}

} // namespace

// A file that cannot be opened reads as empty, so callers that poll need no separate check for one
// that is not there yet.
QByteArray readwhole(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

CompositorSession::CompositorSession(const QString& kind) : kind_(kind) {
    // The session's user passes through the test's folder to its own.
    QFile::setPermissions(base_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup);
    // home() lies below dir(), so this makes the run folder as well, before the lab script is
    // given it.
    QDir().mkpath(home());
}

CompositorSession::~CompositorSession() {
    stop();
}

bool CompositorSession::start() {
    if (kind_ == "gnome") {
        // The extension has to be in place before the shell starts, since the shell looks for
        // extensions then. On a second start QFile::copy finds the files there and leaves them.
        const QString drive = gnomeextensions() + "/zarn-test-drive@zarn";
        QDir().mkpath(drive);
        for (const char* file : {"metadata.json", "extension.js"})
            QFile::copy(QStringLiteral(ZARN_TEST_DRIVE "/") + file, drive + "/" + QString(file));
    }
    QProcess p;
    p.start(lab("start.sh"), {kind_, dir(), "--xwayland"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return false;
    // Set before the later steps, so that stop() still ends the compositor when one of them makes
    // start() fail.
    started_ = true;
    // A restarted session may get another display, and findxwayland() must not succeed on the last
    // one's values.
    display_.clear();
    xauthority_.clear();
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam(qEnvironmentVariable("LAB_USER", "zarnlab").toUtf8());
        if (!pw) return false;
        uid_ = pw->pw_uid;
        gid_ = pw->pw_gid;
    }
    if (!waitfor([&] { return findxwayland(); }, 20000)) return false;
    return kind_ != "gnome" || startgnome();
}

// The answers are compared in the form gdbus prints: "()" is an empty reply and "(true,)" a single
// boolean. Once org.zarn.TestDrive has an owner on the bus, the extension is running and focus()
// can call it.
bool CompositorSession::startgnome() {
    return enableextension("zarn-test-drive@zarn") &&
           call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties.Set",
                {"org.gnome.Shell", "OverviewActive", "<false>"}) == "()" &&
           waitfor([&] {
               return call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus.NameHasOwner",
                           {"org.zarn.TestDrive"}) == "(true,)";
           });
}

void CompositorSession::stop() {
    for (auto& p : processes_)
        end(*p);
    // Destroys the QProcess objects, so pointers that spawn() returned are invalid from here on.
    processes_.clear();
    // Lets the destructor call stop() again after a test did, without a second run of the script.
    if (!started_) return;
    QProcess::execute(lab("stop.sh"), {dir()});
    started_ = false;
}

// The compositor starts Xwayland in its process group; its display and
// authority file are on its command line.
bool CompositorSession::findxwayland() {
    const QString group = QString::fromLatin1(readwhole(dir() + "/group.pid")).trimmed();
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        // toInt() gives 0 for names such as "self", which leaves only processes. One that ended
        // since the listing has no fields, so its group is empty and does not match.
        if (pid.toInt() <= 0 || statfields(pid).value(2) != group) continue;
        const QByteArray cmd = readwhole("/proc/" + pid + "/cmdline");
        const QList<QByteArray> args = cmd.split('\0');
        if (!args.value(0).endsWith("Xwayland")) continue;
        // The arguments ":1 -auth /tmp/a" give the display ":1" and the authority file "/tmp/a".
        for (int i = 1; i < args.size(); ++i) {
            if (args[i].startsWith(':')) display_ = QString::fromLatin1(args[i]);
            if (args[i] == "-auth") xauthority_ = QString::fromLocal8Bit(args.value(i + 1));
        }
        // Xwayland counts as ready once its socket exists, /tmp/.X11-unix/X1 for ":1"; until then
        // start() keeps asking.
        return !display_.isEmpty() && QFile::exists("/tmp/.X11-unix/X" + display_.mid(1));
    }
    return false;
}

QString CompositorSession::share(const QString& file, const QString& name) {
    const QString copy = scratch() + "/" + name;
    QDir().mkpath(QFileInfo(copy).path());
    // QFile::copy refuses to overwrite. Removing the old copy also works while a program still
    // runs from it, where writing into it would fail.
    QFile::remove(copy);
    QFile::copy(file, copy);
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup);
    return copy;
}

// Starts from an empty environment, so variables of the desktop or shell around the test do not
// reach the session's programs unless they are inserted here.
QProcessEnvironment CompositorSession::environment() const {
    QProcessEnvironment env;
    env.insert("HOME", home());
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("XDG_RUNTIME_DIR", dir());
    env.insert("WAYLAND_DISPLAY", "wayland-1");
    // Read again at each call, so programs started after a restart get the address the file holds
    // then.
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(readwhole(dir() + "/bus")).trimmed());
    env.insert("DISPLAY", display_);
    if (!xauthority_.isEmpty()) env.insert("XAUTHORITY", xauthority_);
    env.insert("XDG_SESSION_TYPE", "wayland");
    env.insert("XDG_CURRENT_DESKTOP", kind_ == "kwin" ? "KDE" : "GNOME");
    env.insert("QT_QPA_PLATFORM", "wayland");
    // Qt's plugin for window decorations leaks at the end and is unloaded by
    // then, past any suppression of the sanitizer build; no test looks at
    // decorations.
    env.insert("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    env.insert("LC_ALL", "C.UTF-8");
    // The sanitizer build reports as it does elsewhere.
    passsanitizeroptions(env);
    return env;
}

// Has to be called before the process starts. A root test needs start() to have found the user
// first, as uid_ and gid_ are 0 until then.
void CompositorSession::runas(QProcess& p) const {
    p.setProcessEnvironment(environment());
    // Where the session's user may enter: the checkout may be private.
    p.setWorkingDirectory(home());
    if (::geteuid() != 0) return endswithtest(p);
    runasuser(p, uid_, gid_);
}

QString CompositorSession::run(const QString& program, const QStringList& args, int* exitcode) {
    QProcess p;
    runas(p);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A program still running after 30 seconds is ended, and what it wrote so far is returned.
    if (!p.waitForFinished(30000)) end(p);
    // Death by a signal becomes -1, which call() treats as a failure like any other nonzero code.
    if (exitcode) *exitcode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

QProcess* CompositorSession::spawn(const QString& program, const QStringList& args,
                                   const QStringList& env, QProcess::ProcessChannelMode channels) {
    auto p = std::make_unique<QProcess>();
    runas(*p);
    QProcessEnvironment e = p->processEnvironment();
    // Splits at the first '=' only: "A=b=c" sets A to "b=c". A name the session already sets is
    // replaced.
    for (const QString& pair : env)
        e.insert(pair.section('=', 0, 0), pair.section('=', 1));
    p->setProcessEnvironment(e);
    p->setProcessChannelMode(channels);
    p->start(program, args);
    p->waitForStarted(10000);
    processes_.push_back(std::move(p));
    // The pointer stays valid while the list grows, because the list moves only the owning
    // pointers and not the processes.
    return processes_.back().get();
}

QString CompositorSession::call(const QString& service, const QString& path, const QString& method,
                                const QStringList& args) {
    int code = 0;
    const QString out = run(
        "gdbus", QStringList{"call", "--session", "-d", service, "-o", path, "-m", method} + args,
        &code);
    return code == 0 ? out.trimmed() : QString();
}

// KWin 5 calls the active window activeClient; the lab runs 5.27.
constexpr auto kwinfocus = R"(var want = %1;
var cs = workspace.clientList();
for (var i = 0; i < cs.length; ++i)
    if (cs[i].caption === want || cs[i].caption.indexOf(want + " <") === 0)
        workspace.activeClient = cs[i];
)";

void CompositorSession::focus(const QString& title) {
    if (kind_ == "gnome") {
        call("org.zarn.TestDrive", "/org/zarn/TestDrive", "org.zarn.TestDrive.Activate", {title});
        return;
    }
    // JSON quoting turns the title into a script string. The title a"b becomes ["a\"b"] inside an
    // array, and dropping the first and last character leaves "a\"b".
    const QByteArray quoted = QJsonDocument(QJsonArray{title}).toJson(QJsonDocument::Compact);
    kwinscript(QString(kwinfocus).arg(QString::fromUtf8(quoted.mid(1, quoted.size() - 2))));
}

void CompositorSession::kwinscript(const QString& code) {
    const QString file = scratch() + "/oneshot.js";
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(code.toUtf8());
    // Closing writes out the buffered script before KWin is told to load it.
    f.close();
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadOther | QFileDevice::ReadGroup);
    const QString scripting = "org.kde.kwin.Scripting.";
    call("org.kde.KWin", "/Scripting", scripting + "loadScript", {file, "zarn-test-oneshot"});
    call("org.kde.KWin", "/Scripting", scripting + "start");
    // Unloading frees the name, so the next call can load its own script under it.
    call("org.kde.KWin", "/Scripting", scripting + "unloadScript", {"zarn-test-oneshot"});
}

bool CompositorSession::enableextension(const QString& uuid) {
    return call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions.EnableExtension",
                {uuid}) == "(true,)";
}

SessionZarn::SessionZarn(CompositorSession& s, const QString& source, const QString& windir,
                         int tickms, bool keeperrors)
    : windir_(windir) {
    QDir().mkpath(windir);
    // Every tick is credited, autosaved, and written to the log at the end.
    QFile ini(windir + "/zarn.ini");
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[database]\nmintime=0\ndaystokeep=30\n[autosave]\nautosavetime=0\n");
    // The settings must be on disk before the program starts and reads them.
    ini.close();
    chownall(windir, QFileInfo(s.home()).ownerId(), QFileInfo(s.home()).groupId());
    // The name matters: the GNOME extension reports only to a program file named zarn.
    const QString program = s.share(ZARN_BINARY, "zarn");
    // Nobody types in a headless session: the rule of idle time would hold every new task.
    process_ =
        s.spawn(program, {},
                {"ZARN_WINDOW_SOURCE=" + source, "ZARN_WINDIR=" + windir,
                 "ZARN_TICK_MS=" + QString::number(tickms), "ZARN_SPLASH_MS=50", "ZARN_AWAY_MS=0"},
                keeperrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
}

SessionZarn::~SessionZarn() {
    // Only the program is ended here; the QProcess stays in the session's list until stop().
    signalprocess(*process_, SIGKILL);
}

bool SessionZarn::loaded() const {
    return !autosavefile().isEmpty();
}

QString SessionZarn::autosavefile() const {
    return profilestring(windir_ + "/zarn.ini", "autosave", "tempfile", "");
}

QByteArray SessionZarn::autosave() const {
    const QString tmp = autosavefile();
    return tmp.isEmpty() ? QByteArray() : readwhole(tmp);
}

bool SessionZarn::autosaved(const QString& text, int timeoutms) const {
    return waitfor([&] { return QString::fromUtf8(autosave()).contains(text); }, timeoutms);
}

// The log is read only after an exit with code 0, since the program writes it as it ends.
QByteArray SessionZarn::quit() {
    return end() == 0 ? readwhole(windir_ + "/zarn.log") : QByteArray();
}

int SessionZarn::end() {
    // Gives -1 when the signal could not be sent, when the program still runs after 20 seconds, or
    // when a signal killed it.
    if (!signalprocess(*process_, SIGTERM) || !process_->waitForFinished(20000) || process_->exitStatus() != QProcess::NormalExit)
        return -1;
    return process_->exitCode();
}

QByteArray SessionZarn::errors() {
    // Each byte can be read from the process only once, so errors_ gathers them and a text that
    // arrives in pieces is still found whole.
    const QByteArray fresh = process_->readAllStandardError();
    std::fwrite(fresh.constData(), 1, size_t(fresh.size()), stderr);
    errors_ += fresh;
    return errors_;
}
