#include "platform/fileio.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

int fail(const QString& path) {
    return errnumber(errno, path);
}

int writeall(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += n;
        left -= n;
    }
    return 0;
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
    case 0:
        return 0;
    case ENOENT:
        return QFileInfo(QFileInfo(path).absolutePath()).isDir() ? 53 : 76;
    case ENOTDIR:
        return 76;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return 68;
    case EBUSY:
    case ETXTBSY:
        return 55;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 61;
    case EACCES:
    case EPERM:
        return 70;
    case EROFS:
    case EISDIR:
        return 75;
    case EIO:
        return 57;
    case ENOMEM:
        return 14;
    case ENAMETOOLONG:
    case EINVAL:
        return 52;
    default:
        return 75;
    }
}

int readfile(const QString& path, QByteArray& out) {
    out.clear();
    int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return 75;
    }
    char buf[65536];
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
    ::close(fd);
    return 0;
}

int preparefile(const QString& target, const QByteArray& data, QString& tmp) {
    QByteArray name = native(target) + ".XXXXXX";
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail(target);
    int e = writeall(fd, data);
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e != 0) {
        ::unlink(name.constData());
        return errnumber(e, target);
    }
    tmp = QFile::decodeName(name);
    return 0;
}

int commitfile(const QString& tmp, const QString& target) {
    if (::rename(native(tmp).constData(), native(target).constData()) != 0) {
        int r = fail(target);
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
    int fd = ::open(native(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return fail(path);
    int e = writeall(fd, data);
    if (::close(fd) != 0 && e == 0) e = errno;
    return errnumber(e, path);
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
        return errno == EEXIST ? 58 : fail(from);
    ::unlink(native(from).constData());
    syncdirectory(to);
    return 0;
}

int linkfile(const QString& existing, const QString& newname) {
    return ::link(native(existing).constData(), native(newname).constData()) == 0 ? 0
                                                                                  : fail(existing);
}

int maketempfile(const QString& dir, const QString& prefix, QString& path) {
    QByteArray name = native(dir + "/" + prefix) + "XXXXXX";
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail(dir + "/" + prefix);
    ::close(fd);
    path = QFile::decodeName(name);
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

int64_t ownpid() {
    return ::getpid();
}
