#include "platform/fileio.h"

#include "platform/safefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileFailure lastfailure;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

int failed(int number, const QString& path, const QString& reason) {
    lastfailure = {number, path, reason};
    return number;
}

int failwith(int e, const QString& path) {
    if (e == 0) return 0;
    return failed(errnumber(e, path), path, QString::fromLocal8Bit(std::strerror(e)));
}

int fail(const QString& path) {
    return failwith(errno, path);
}

// Why a link may not be followed; empty when the user owns it and no one else
// can write the folder that holds it (root, who may own it, writes anywhere).
QString untrustedlink(const QString& link, uid_t owner) {
    const uid_t me = ::geteuid();
    if (owner != me) return QCoreApplication::translate("FileIO", "belongs to another user");
    struct stat dir {};
    if (::stat(native(QFileInfo(link).absolutePath()).constData(), &dir) != 0 ||
        (dir.st_uid != me && dir.st_uid != 0) || (dir.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QCoreApplication::translate("FileIO", "is in a folder that others can write");
    return {};
}

// The name that a write to path reaches: path itself, or the end of its chain
// of symbolic links when each of them may be followed.
int writetarget(const QString& path, QString& target) {
    QString name = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(native(name).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = name;
            return 0;
        }
        if (const QString why = untrustedlink(name, st.st_uid); !why.isEmpty())
            return failed(
                LinkRefused, path,
                QCoreApplication::translate("FileIO", "%1; Zarn follows only a link of your own "
                                                      "in a folder that no one else can write")
                    .arg(name == path ? QCoreApplication::translate("FileIO",
                                                                    "it is a symbolic link that %1")
                                            .arg(why)
                                      : QCoreApplication::translate(
                                            "FileIO", "it leads through the symbolic link %1, "
                                                      "which %2")
                                            .arg(name, why)));
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(native(name).constData(), buf, sizeof buf);
        if (n < 0) return fail(name);
        if (size_t(n) >= sizeof buf) return failwith(ENAMETOOLONG, name);
        const QString next = QFile::decodeName(QByteArray(buf, n));
        name = next.startsWith('/') ? next : QFileInfo(name).absolutePath() + "/" + next;
    }
    return failwith(ELOOP, path);
}

// Mount points of a table in the format of /etc/fstab and /proc/self/mounts,
// where a blank inside a path is written as \040.
QStringList mountpoints(const char* table) {
    QFile f(QString::fromLatin1(table));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList points;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || fields[0].startsWith('#') || !fields[1].startsWith('/')) continue;
        QByteArray point;
        const QByteArray& raw = fields[1];
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 3 < raw.size()) {
                point += char(raw.mid(i + 1, 3).toInt(nullptr, 8));
                i += 3;
            } else {
                point += raw[i];
            }
        }
        points << QDir::cleanPath(QFile::decodeName(point));
    }
    return points;
}

QString absolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool below(const QString& path, const QString& point) {
    return path.startsWith(point == "/" ? point : point + "/");
}

// The mount point of a medium that path needs and that is not mounted; empty
// when none is missing.
QString missingmount(const QString& path) {
    const QString abs = absolute(path);
    const QStringList mounted = mountpoints("/proc/self/mounts");
    if (mounted.isEmpty()) return {}; // nothing known about mounts here

    // A removable medium is mounted on a directory of its own, /media/LABEL
    // or /media/user/LABEL (/run/media alike), which is gone while it is out.
    const QStringList parts = abs.split('/', Qt::SkipEmptyParts);
    const int base = parts.value(0) == "media"                              ? 1
                     : parts.value(0) == "run" && parts.value(1) == "media" ? 2
                                                                            : 0;
    const QString root = "/" + parts.mid(0, base).join('/') + "/";
    if (base > 0 && std::none_of(mounted.begin(), mounted.end(), [&](const QString& m) {
            return m.startsWith(root) && below(abs, m);
        })) {
        // Below a folder of the user's name (always so under /run/media) the
        // medium is one level deeper.
        const passwd* me = ::getpwuid(::geteuid());
        const bool peruser =
            (base == 2 || (me && parts.value(base) == QFile::decodeName(me->pw_name))) &&
            parts.size() > base + 2;
        const QString point = "/" + parts.mid(0, base + (peruser ? 2 : 1)).join('/');
        for (int depth = base + 1; depth <= base + 2 && depth < parts.size(); ++depth)
            if (!QFileInfo("/" + parts.mid(0, depth).join('/')).isDir()) return point;
    }

    QString deepest;
    for (const QString& point : mountpoints("/etc/fstab"))
        if (point != "/" && below(abs, point) && point.size() > deepest.size()) deepest = point;
    return mounted.contains(deepest) ? QString() : deepest;
}

void syncdirectory(const QString& path) {
    int fd = ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

int errnumber(int e, const QString& path) {
    switch (e) {
    case 0: return 0;
    case ENOENT:
    case ENOTDIR:
        if (!missingmount(path).isEmpty()) return DriveNotAvailable;
        if (e == ENOTDIR) return PathNotFound;
        return QFileInfo(QFileInfo(path).absolutePath()).isDir() ? FileNotFound : PathNotFound;
    case EEXIST: return FileAlreadyExists;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return DriveNotAvailable;
    case EBUSY:
    case ETXTBSY: return FileAlreadyOpen;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DiskFull;
    case EACCES:
    case EPERM: return PermissionDenied;
    case EROFS:
    case EISDIR: return PathFileAccessError;
    case EIO: return DeviceIOError;
    case ENOMEM: return OutOfMemory;
    case ENAMETOOLONG:
    case EINVAL: return BadFileName;
    default: return PathFileAccessError;
    }
}

QString mountpointof(const QString& path) {
    const QString missing = missingmount(path);
    if (!missing.isEmpty()) return missing;
    const QString abs = absolute(path);
    QString deepest = "/";
    for (const QString& point : mountpoints("/proc/self/mounts"))
        if (below(abs, point) && point.size() > deepest.size()) deepest = point;
    return deepest;
}

void clearfilefailure() {
    lastfailure = {};
}

FileFailure lastfilefailure() {
    return lastfailure;
}

int readfile(const QString& path, QByteArray& out) {
    out.clear();
    int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(PathFileAccessError, path,
                      S_ISDIR(st.st_mode)
                          ? QString::fromLocal8Bit(std::strerror(EISDIR))
                          : QCoreApplication::translate("FileIO", "not a regular file"));
    }
    char buf[65536];
    try {
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                int r = fail(path);
                ::close(fd);
                return r;
            }
            if (n == 0) break;
            out.append(buf, n);
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        ::close(fd);
        return OutOfMemory;
    }
    ::close(fd);
    return 0;
}

int preparefile(const QString& target, const QByteArray& data, QString& tmp) {
    QString real;
    if (int r = writetarget(target, real)) return r;
    QByteArray name = native(real) + ".XXXXXX";
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail(target);
    int e = appendall(fd, data);
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e != 0) {
        ::unlink(name.constData());
        return failwith(e, target);
    }
    tmp = QFile::decodeName(name);
    return 0;
}

int commitfile(const QString& tmp, const QString& linkedtarget) {
    // Looked at again: the name may have become a link since the file was prepared.
    QString target;
    int r = writetarget(linkedtarget, target);
    if (r == 0 && ::rename(native(tmp).constData(), native(target).constData()) != 0)
        r = fail(target);
    if (r != 0) {
        ::unlink(native(tmp).constData());
        return r;
    }
    syncdirectory(target);
    return 0;
}

int writefileatomic(const QString& target, const QByteArray& data) {
    QString tmp;
    int r = preparefile(target, data, tmp);
    return r ? r : commitfile(tmp, target);
}

int appendfile(const QString& path, const QByteArray& data) {
    int fd = -1;
    // O_NOFOLLOW: a link put at the name after it was looked at is looked at
    // once more rather than followed.
    for (int look = 0; fd < 0; ++look) {
        QString real;
        if (int r = writetarget(path, real)) return r;
        fd = ::open(native(real).constData(),
                    O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && (errno != ELOOP || look > 0)) return fail(path);
    }
    int e = appendall(fd, data);
    if (::close(fd) != 0 && e == 0) e = errno;
    return failwith(e, path);
}

int removefile(const QString& path) {
    return ::unlink(native(path).constData()) == 0 ? 0 : fail(path);
}

int renamefile(const QString& from, const QString& to) {
    if (::rename(native(from).constData(), native(to).constData()) != 0) return fail(from);
    syncdirectory(to);
    return 0;
}

int renamenoreplace(const QString& from, const QString& to) {
    // A hard link fails when the new name exists, so nothing is ever replaced.
    if (::link(native(from).constData(), native(to).constData()) != 0)
        return fail(errno == EEXIST ? to : from);
    ::unlink(native(from).constData());
    syncdirectory(to);
    return 0;
}

namespace {

// The new name is a link to the file itself, never to a symbolic link to it.
bool hardlink(const QString& existing, const QString& newname) {
    if (::linkat(AT_FDCWD, native(existing).constData(), AT_FDCWD, native(newname).constData(),
                 AT_SYMLINK_FOLLOW) != 0)
        return false;
    syncdirectory(newname);
    return true;
}

} // namespace

int linkfile(const QString& existing, const QString& newname) {
    return hardlink(existing, newname) ? 0 : fail(errno == EEXIST ? newname : existing);
}

int linkorcopy(const QString& linked, const QString& newname) {
    QString existing;
    if (int r = writetarget(linked, existing)) return r;
    if (hardlink(existing, newname)) return 0;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK)
        return fail(errno == EEXIST ? newname : existing);
    QByteArray data;
    if (int r = readfile(existing, data)) return r;
    int fd = ::open(native(newname).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return fail(newname);
    int e = appendall(fd, data);
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e != 0) {
        ::unlink(native(newname).constData());
        return failwith(e, newname);
    }
    syncdirectory(newname);
    return 0;
}

int makedirectory(const QString& path) {
    if (QFileInfo(path).isDir()) return 0;
    QString parent = QFileInfo(path).absolutePath();
    if (parent != path) {
        int r = makedirectory(parent);
        if (r) return r;
    }
    if (::mkdir(native(path).constData(), 0700) != 0 && errno != EEXIST) return fail(path);
    return 0;
}

int makefolder(const QString& path) {
    QString real;
    if (int r = writetarget(QDir::cleanPath(path), real)) return r;
    if (::mkdir(native(real).constData(), 0700) == 0) {
        syncdirectory(real);
        return 0;
    }
    if (errno != EEXIST) return fail(path);
    return QFileInfo(real).isDir() ? 0 : failwith(ENOTDIR, path);
}

bool fileexists(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0;
}

bool isdirectory(const QString& path) {
    return QFileInfo(path).isDir();
}

std::optional<QDateTime> filemodified(const QString& path) {
    QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    return info.lastModified();
}

std::optional<QString> processexe(int64_t pid) {
    if (pid <= 0) return std::nullopt;
    QByteArray link = "/proc/" + QByteArray::number(qlonglong(pid)) + "/exe";
    char buf[4096];
    ssize_t n = ::readlink(link.constData(), buf, sizeof buf);
    if (n < 0 || size_t(n) >= sizeof buf) return std::nullopt;
    QString exe = QFile::decodeName(QByteArray(buf, n));
    // A program file replaced while it runs reads back with this suffix.
    static const QString deleted = " (deleted)";
    if (exe.endsWith(deleted)) exe.chop(deleted.size());
    return exe;
}

QString ownexepath() {
    return processexe(::getpid()).value_or(QString());
}

std::optional<QDateTime> processstarted(int64_t pid) {
    if (pid <= 0) return std::nullopt;
    QFile stat("/proc/" + QString::number(pid) + "/stat"), system("/proc/stat");
    if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly)) return std::nullopt;
    // The command name in parentheses may hold blanks; the start, in clock
    // ticks since boot, is the 20th field after it.
    const QByteArray fields = stat.readAll();
    bool ok = false;
    const qlonglong ticks =
        fields.mid(fields.lastIndexOf(')') + 2).split(' ').value(19).toLongLong(&ok);
    if (!ok) return std::nullopt;
    for (const QByteArray& line : system.readAll().split('\n'))
        if (line.startsWith("btime "))
            return QDateTime::fromMSecsSinceEpoch(line.mid(6).trimmed().toLongLong() * 1000 +
                                                  ticks * 1000 / ::sysconf(_SC_CLK_TCK));
    return std::nullopt;
}

int64_t ownpid() {
    // The program never forks: asked once, not on every tick.
    static const int64_t pid = ::getpid();
    return pid;
}
