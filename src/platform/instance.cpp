#include "platform/instance.h"

#include "platform/fileio.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString lockname = "/zarn.lock";

// Opened for writing where it can be, as NFS grants an exclusive lock only
// then; nothing is ever written to it.
int openlock(const QByteArray& path, int create) {
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | create, 0600);
    if (fd >= 0 || (errno != EACCES && errno != EROFS)) return fd;
    return ::open(path.constData(), O_RDONLY | O_CLOEXEC);
}

} // namespace

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

InstanceLock::Outcome InstanceLock::acquire(const QString& dir) {
    const QByteArray path = QFile::encodeName(dir + lockname);
    int fd = openlock(path, 0);
    if (fd < 0 && errno == ENOENT) {
        if (makedirectory(dir) != 0) return Unavailable;
        // Copies starting together may all create it: they open the same
        // file, which is never removed, so one lock decides between them.
        fd = openlock(path, O_CREAT);
    }
    if (fd < 0) return Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        return Acquired;
    }
    const int e = errno;
    ::close(fd);
    return e == EWOULDBLOCK ? HeldByOther : Unavailable;
}
