/*
 * Helpers for child processes of tests: ending them, tying their life to the test's, running them
 * as another user and counting their socket connections. Files that other users must reach are
 * placed once in a shared folder, which lasts as long as the test program; the sanitizers'
 * suppression files go the same way.
 */
#include "support/processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

bool signalprocess(QProcess& p, int sig) {
    const qint64 pid = p.processId();
    // The check on pid matters because kill() with 0 or a negative number signals whole process
    // groups.
    return p.state() != QProcess::NotRunning && pid > 0 && ::kill(pid_t(pid), sig) == 0;
}

void endprocess(QProcess& p, int gracems) {
    if (p.state() == QProcess::NotRunning) return;
    signalprocess(p, SIGTERM);
    // Each wait has its own grace time, so a process that ignores SIGTERM can take up to twice
    // gracems.
    if (p.waitForFinished(gracems)) return;
    p.kill();
    p.waitForFinished(gracems);
}

namespace {

QTemporaryDir& sharedfolder() {
    static QTemporaryDir dir(QDir::tempPath() + "/zarn-shared-XXXXXX");
    // QTemporaryDir makes its folder for the owner alone; other users need to pass through it.
    if (dir.isValid()) ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    return dir;
}

// Each file once, in a folder of its own so that equal names never meet.
QString placefor(const QString& file) {
    static QHash<QString, QString> placed;
    if (const auto it = placed.constFind(file); it != placed.cend()) return *it;
    // The count of files placed so far names the folder: the first file goes to 0, the second to
    // 1.
    const QString folder = sharedfolder().path() + "/" + QString::number(placed.size());
    if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0755) != 0)
        return {};
    const QString copy = folder + "/" + QFileInfo(file).fileName();
    const QByteArray from = QFile::encodeName(file), to = QFile::encodeName(copy);
    // A link costs nothing where both lie on one file system; else a copy.
    if (::link(from.constData(), to.constData()) != 0 &&
        (!QFile::copy(file, copy) || !QFile::setPermissions(copy, QFile(file).permissions())))
        return {};
    return placed[file] = copy;
}

} // namespace

QString foreveryone(const QString& file) {
    return sharedfolder().isValid() ? placefor(QFileInfo(file).absoluteFilePath()) : QString();
}

void passsanitizeroptions(QProcessEnvironment& env) {
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (!qEnvironmentVariableIsSet(name)) continue;
        QStringList options = qEnvironmentVariable(name).split(':');
        for (QString& o : options)
            if (o.startsWith("suppressions=")) o = "suppressions=" + foreveryone(o.mid(13));
        env.insert(name, options.join(':'));
    }
}

void endswithtest(QProcess& p, const std::function<void()>& then) {
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec, hence the parent's id is taken beforehand.
    p.setChildProcessModifier([then, parent] {
        // Must come before prctl(): Linux clears the parent-death signal when a process changes
        // its user or group.
        if (then) then();
        // A test that ended before the signal was asked for is not waited for.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
    });
}

void runasuser(QProcess& p, uint uid, uint gid) {
    endswithtest(p, [uid, gid] {
        // The user id goes last, since without root's rights the groups could no longer be
        // changed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(127);
    });
}

int connectionsto(qint64 pid, const QString& path) {
    // The server's ends of its connections name the path, and their peers
    // are the clients' ends.
    QProcess ss;
    ss.start("ss", {"-xnH"});
    if (!ss.waitForFinished(10000)) return -1;
    QSet<QString> clients;
    for (const QByteArray& line : ss.readAllStandardOutput().split('\n')) {
        const QStringList f = QString::fromUtf8(line).split(' ', Qt::SkipEmptyParts);
        // Field 4 is the local path and field 7 the peer's inode number. A leading @ marks an
        // abstract socket.
        if (f.size() >= 8 && (f[4] == path || f[4] == "@" + path)) clients.insert(f[7]);
    }
    int n = 0;
    const QString fds = QString("/proc/%1/fd").arg(pid);
    // These links point to no real file, and QDir lists such links only with System.
    for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds + "/" + fd);
        const QString name = QFileInfo(target).fileName();
        // From "socket:[123]", mid(8) leaves "123]" and chopped(1) leaves "123", the inode number
        // to look up.
        if (name.startsWith("socket:[") && clients.contains(name.mid(8).chopped(1))) ++n;
    }
    return n;
}
