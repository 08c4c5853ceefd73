/*
 * Works on files through a held folder descriptor with the *at system calls, so a path is resolved
 * once, in open, and later calls name a single entry below it. Names handed in by callers pass
 * plainname before a system call sees them. The opens of files go through openregular and regular,
 * while createexclusive and replace write a scratch file with writewhole and then give it its
 * final name. Failures are errno values, returned or put in error, and are read before a clean-up
 * call can change errno. The free functions work on a bare descriptor they do not own.
 */
#include "platform/safefolder.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bytes live until the end of the full expression, so local(name).constData() may be passed
// straight to a call. A name used by several calls is kept in a variable instead.
QByteArray local(const QString& name) {
    return QFile::encodeName(name);
}

// A name of one part: no separator, not "." or "..", not empty.
bool plainname(const QString& name) {
    // O_NOFOLLOW guards the last part of a path only: with "a/b" let through, a link at "a" would
    // be followed, and ".." would leave the folder.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/');
}

// fd when it is a regular file, else closed with the reason.
FileHandle regular(int fd, int& error) {
    // Owns fd from here, so each refusal below closes it. A failed open arrives as -1 with its
    // errno still set, so this must be called right after the open.
    FileHandle h(fd);
    if (!h.isopen()) {
        error = errno;
        return {};
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = errno;
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return {};
    }
    error = 0;
    return h;
}

// A file made (mode: O_TRUNC or O_EXCL) with data in it, flushed; 0 or errno.
int writewhole(int dir, const QByteArray& name, QByteArrayView data, int mode) {
    // O_TRUNC takes over a scratch file left by an earlier run; O_EXCL fails with EEXIST rather
    // than touch a file that is there.
    FileHandle h(::openat(dir, name.constData(), O_WRONLY | O_CREAT | mode | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    if (!h.isopen()) return errno;
    const int error = appendall(h.fd(), data);
    return error != 0 ? error : flushfile(h.fd());
}

} // namespace

FileHandle& FileHandle::operator=(FileHandle&& o) noexcept {
    // Without this check a self-assignment would close the descriptor and then keep its dead
    // number.
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.release();
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

// Leaves -1 behind, so the destructor closes nothing and the caller must close what it got. Both
// moves rest on this.
int FileHandle::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

SafeFolder SafeFolder::open(const QString& path, int& error) {
    FileHandle dir(::open(local(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    error = dir.isopen() ? 0 : errno;
    return SafeFolder(std::move(dir));
}

SafeFolder SafeFolder::sub(const QString& name, bool create, int& error) const {
    if (!plainname(name)) {
        error = EINVAL;
        return {};
    }
    const QByteArray n = local(name);
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    FileHandle dir(::openat(dir_.fd(), n.constData(), flags));
    if (!dir.isopen() && errno == ENOENT && create) {
        // EEXIST means another process made it between the two calls. The second open uses the
        // same flags, so a link that appeared there is still refused.
        if (::mkdirat(dir_.fd(), n.constData(), 0700) != 0 && errno != EEXIST) {
            error = errno;
            return {};
        }
        dir = FileHandle(::openat(dir_.fd(), n.constData(), flags));
    }
    // O_NOFOLLOW with O_DIRECTORY tells a link as ENOTDIR on some systems.
    if (!dir.isopen()) {
        // Saved first, since fstatat may overwrite errno.
        error = errno;
        struct stat st;
        if (fstatat(dir_.fd(), n.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            error = ELOOP;
        return {};
    }
    error = 0;
    return SafeFolder(std::move(dir));
}

FileHandle SafeFolder::openread(const QString& name, int& error) const {
    return openregular(name, O_RDONLY, error);
}

FileHandle SafeFolder::openappend(const QString& name, int& error) const {
    // O_APPEND puts each write at the file's current end, wherever reading left the position.
    return openregular(name, O_RDWR | O_APPEND | O_CREAT, error);
}

FileHandle SafeFolder::openwrite(const QString& name, int& error) const {
    // The old content is gone at the open, so a crash before the new data is written loses both;
    // replace keeps the old file until the new one is whole.
    return openregular(name, O_WRONLY | O_CREAT | O_TRUNC, error);
}

FileHandle SafeFolder::openregular(const QString& name, int flags, int& error) const {
    if (!plainname(name)) {
        error = EINVAL;
        return {};
    }
    // Non-blocking, so a FIFO planted under a file's name never holds the program up.
    const int fd = ::openat(dir_.fd(), local(name).constData(),
                            flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    FileHandle h = regular(fd, error);
    // Non-blocking mode was only for the open; callers get a descriptor that reads and writes in
    // the ordinary way.
    if (h.isopen()) fcntl(h.fd(), F_SETFL, fcntl(h.fd(), F_GETFL) & ~O_NONBLOCK);
    return h;
}

int SafeFolder::createexclusive(const QString& name, QByteArrayView data,
                                const QString& scratch) const {
    if (!plainname(name) || !plainname(scratch)) return EINVAL;
    const QByteArray n = local(name), s = local(scratch);
    // Written whole under the scratch name first, then linked to the name,
    // which fails when it is taken: a crash never leaves the name half-made.
    int error = writewhole(dir_.fd(), s, data, O_TRUNC);
    // EEXIST from here is the answer for a taken name. After a link the data has two names, and
    // removing scratch leaves the other one.
    if (error == 0 && ::linkat(dir_.fd(), s.constData(), dir_.fd(), n.constData(), 0) != 0)
        error = errno;
    ::unlinkat(dir_.fd(), s.constData(), 0);
    if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS) return error;
    // A file system without hard links (FAT, some FUSE ones): created exclusively in place.
    error = writewhole(dir_.fd(), n, data, O_EXCL);
    // After EEXIST the file is someone else's and must stay; after another error it is this call's
    // own half-written one.
    if (error != 0 && error != EEXIST) ::unlinkat(dir_.fd(), n.constData(), 0);
    return error;
}

int SafeFolder::replace(const QString& name, const QString& scratch, QByteArrayView data) const {
    if (!plainname(name) || !plainname(scratch)) return EINVAL;
    const QByteArray n = local(name), tmp = local(scratch);
    // Both names are in one folder, so the rename swaps the entry in one step: a reader finds the
    // old file or the whole new one.
    int error = writewhole(dir_.fd(), tmp, data, O_TRUNC);
    // A rename replaces a link at name rather than writing through it.
    if (error == 0 && ::renameat(dir_.fd(), tmp.constData(), dir_.fd(), n.constData()) != 0) error = errno;
    if (error != 0) {
        ::unlinkat(dir_.fd(), tmp.constData(), 0);
        return error;
    }
    // The rename itself lasts only once the folder is flushed. An error here comes back although
    // name already holds the new data.
    return ::fsync(dir_.fd()) == 0 ? 0 : errno;
}

int SafeFolder::rename(const QString& from, const QString& to) const {
    if (!plainname(from) || !plainname(to)) return EINVAL;
    return ::renameat(dir_.fd(), local(from).constData(), dir_.fd(), local(to).constData()) == 0
               ? 0
               : errno;
}

int SafeFolder::remove(const QString& name, Kind kind) const {
    if (!plainname(name)) return EINVAL;
    // unlinkat removes a folder only with AT_REMOVEDIR and anything else only without it, so a
    // wrong kind ends in an error.
    const int flags = kind == Kind::Folder ? AT_REMOVEDIR : 0;
    return ::unlinkat(dir_.fd(), local(name).constData(), flags) == 0 || errno == ENOENT ? 0 : errno;
}

QByteArray SafeFolder::linktarget(const QString& name, int& error) const {
    if (!plainname(name)) {
        error = EINVAL;
        return {};
    }
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlinkat(dir_.fd(), local(name).constData(), target.data(), target.size());
    // readlinkat cuts a long target without telling, so a full buffer counts as too long: 4095
    // bytes pass, 4096 give ENAMETOOLONG.
    error = n < 0 ? errno : n >= target.size() ? ENAMETOOLONG : 0;
    target.truncate(error == 0 ? n : 0);
    return target;
}

int SafeFolder::makelink(const QByteArray& target, const QString& name) const {
    // Only the link's own name is checked; target is stored as given and may hold separators or
    // name nothing.
    if (!plainname(name)) return EINVAL;
    return ::symlinkat(target.constData(), dir_.fd(), local(name).constData()) == 0 ? 0 : errno;
}

int SafeFolder::flush() const {
    return ::fsync(dir_.fd()) == 0 ? 0 : errno;
}

qint64 SafeFolder::size(const QString& name) const {
    struct stat st;
    if (!plainname(name) || fstatat(dir_.fd(), local(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
        return -1;
    return qint64(st.st_size);
}

std::vector<SafeFolder::Entry> SafeFolder::entries(int& error) const {
    std::vector<Entry> out;
    // A fresh open of the same folder has its own read position, and closedir can close it without
    // closing dir_.
    const int fd = ::openat(dir_.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!d) {
        error = errno;
        // fdopendir takes the descriptor over only when it succeeds.
        if (fd >= 0) ::close(fd);
        return out;
    }
    while (const dirent* e = readdir(d)) {
        const QByteArray n(e->d_name);
        if (n == "." || n == "..") continue;
        struct stat st;
        Kind kind = Kind::Other;
        // An entry that vanished since readdir, or cannot be examined, is still listed, as Other.
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            kind = S_ISLNK(st.st_mode)   ? Kind::Link
                   : S_ISDIR(st.st_mode) ? Kind::Folder
                   : S_ISREG(st.st_mode) ? Kind::File
                                         : Kind::Other;
        out.push_back({QFile::decodeName(n), kind});
    }
    closedir(d);
    error = 0;
    return out;
}

QByteArray SafeFolder::identity() const {
    struct stat st;
    if (fstat(dir_.fd(), &st) != 0) return {};
    // Device 2049 and inode 131 give "2049:131". The empty result of a failed fstat identifies
    // nothing.
    return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
}

// write may take fewer bytes than asked: of 10 bytes, 4 written leave 6 from offset 4 for the next
// round. After an error, what was already written stays in the file.
int appendall(int fd, QByteArrayView data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += n;
    }
    return 0;
}

int flushfile(int fd) {
    return fdatasync(fd) == 0 ? 0 : errno;
}

qint64 filesize(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

QByteArray readtail(int fd, qint64 most, int& error) {
    const qint64 size = filesize(fd);
    if (size < 0) {
        error = errno;
        return {};
    }
    // A file of 100 bytes with most 30 is read from offset 70; one of 20 bytes from 0. What is
    // appended after the size was taken is left out.
    const qint64 from = std::max<qint64>(0, size - most);
    QByteArray out(size - from, Qt::Uninitialized);
    qint64 done = 0;
    while (done < out.size()) {
        // pread leaves the descriptor's position alone.
        const ssize_t n = ::pread(fd, out.data() + done, size_t(out.size() - done), from + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            return {};
        }
        if (n == 0) break; // cut short meanwhile
        done += n;
    }
    out.truncate(done);
    error = 0;
    return out;
}

int readchunks(int fd, qint64 limit, qint64 chunk,
               const std::function<bool(QByteArrayView)>& take, bool& truncated) {
    truncated = false;
    QByteArray buf(chunk, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        // Reads on from the descriptor's position, so it must be newly opened or rewound. With
        // limit 10 and chunk 4 the reads ask for 4, 4 and 2 bytes.
        const ssize_t n = ::read(fd, buf.data(), size_t(std::min(chunk, limit - total)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        total += n;
        // The view points into buf, which the next read overwrites, so take must copy what it
        // keeps. Stopping here is no error and leaves truncated false.
        if (!take(QByteArrayView(buf.constData(), n))) return 0;
        if (total >= limit) {
            char probe;
            // One byte more tells a longer file from one of exactly limit bytes, where this read
            // returns 0.
            truncated = ::read(fd, &probe, 1) > 0;
            return 0;
        }
    }
}

QString errortext(int error) {
    if (error == ELOOP)
        return QCoreApplication::translate(
            "FileIO", "it is a symbolic link, which Zarn does not follow there");
    return QString::fromLocal8Bit(std::strerror(error));
}
