#include "platform/runfile.h"

#include "platform/fileio.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString suffix = ".run";

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

int writeat0(int fd, const QByteArray& text) {
    qsizetype at = 0;
    while (at < text.size()) {
        const ssize_t n = ::pwrite(fd, text.constData() + at, size_t(text.size() - at), off_t(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        at += n;
    }
    if (::ftruncate(fd, off_t(text.size())) != 0 || ::fsync(fd) != 0) return errno;
    return 0;
}

// Locked, and still the file of that name: a start that tidied the file away
// before the lock was taken leaves a lock that guards nothing. A run's own
// new file serves unlocked where the file system has no locks; the file of
// another run is then never taken.
int lockname(int fd, const QString& path, bool own) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || !own))
        return FileAlreadyOpen;
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) != 0 || ::lstat(native(path).constData(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino)
        return FileNotFound;
    return 0;
}

} // namespace

RunFile::~RunFile() {
    release();
}

void RunFile::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
}

int RunFile::create(const QString& dir, const QByteArray& text, QString& autosave) {
    // Only the run file's name is made unique; an autosave file of an
    // earlier run that has the same name makes the next try.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = native(dir + "/ZARXXXXXX" + suffix);
        const int fd = ::mkostemps(name.data(), int(suffix.size()), O_CLOEXEC);
        if (fd < 0) return errnumber(errno, dir + "/ZAR");
        const QString run = QFile::decodeName(name);
        if (lockname(fd, run, true) != 0) {
            ::close(fd);
            continue;
        }
        release();
        fd_ = fd;
        path_ = run;
        if (const int e = writeat0(fd_, text)) {
            remove();
            return errnumber(e, run);
        }
        const QString file = run.chopped(suffix.size());
        const int afd =
            ::open(native(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (afd >= 0) {
            ::close(afd);
            autosave = file;
            return 0;
        }
        const int e = errno;
        remove();
        if (e != EEXIST) return errnumber(e, file);
    }
    return FileAlreadyExists;
}

int RunFile::take(const QString& path, bool make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(native(path).constData(),
                              O_RDWR | O_CLOEXEC | O_NOFOLLOW | (make ? O_CREAT : 0), 0600);
        if (fd < 0) return errnumber(errno, path);
        const int r = lockname(fd, path, make);
        if (r == 0) {
            release();
            fd_ = fd;
            path_ = path;
            return 0;
        }
        ::close(fd);
        if (r != FileNotFound || !make) return r;
    }
    return FileAlreadyOpen;
}

int RunFile::write(const QByteArray& text) {
    return fd_ < 0 ? 0 : errnumber(writeat0(fd_, text), path_);
}

int RunFile::remove() {
    if (fd_ < 0) return 0;
    // Removed while still locked, so that no start takes it meanwhile for
    // the file of a finished run.
    const int r = removefile(path_);
    release();
    return r;
}

QString runfilename(const QString& autosave) {
    return autosave + suffix;
}

RunState runstate(const QString& runfile) {
    const int fd = ::open(native(runfile).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return RunState::Missing;
    // A file system without locks tells nothing: the run may still go on.
    const bool over = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return over ? RunState::Over : RunState::Running;
}

bool ownregularfile(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::geteuid();
}
