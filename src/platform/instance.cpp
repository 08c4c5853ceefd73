#include "platform/instance.h"

#include "platform/fileio.h"

#include <QFileInfo>
#include <QLockFile>

#include <signal.h>

namespace {

const QString lockname = "/zarn.lock";

// A live process of this program: process ids come back in use after a
// reboot, so the id alone says nothing.
bool runningcopy(qint64 pid) {
    if (pid <= 0 || pid == ownpid() || ::kill(pid_t(pid), 0) != 0) return false;
    const std::optional<QString> exe = processexe(pid);
    return exe && QFileInfo(*exe).fileName() == QFileInfo(ownexepath()).fileName();
}

} // namespace

InstanceLock::InstanceLock() = default;
InstanceLock::~InstanceLock() = default;

InstanceLock::Outcome InstanceLock::acquire(const QString& dir) {
    // Asked before anything is written: a second copy touches no file.
    qint64 pid = 0;
    QString host, app;
    if (QLockFile(dir + lockname).getLockInfo(&pid, &host, &app) && runningcopy(pid))
        return HeldByOther;
    if (makedirectory(dir) != 0) return Unavailable;
    lock_ = std::make_unique<QLockFile>(dir + lockname);
    lock_->setStaleLockTime(0); // only a dead owner makes the lock stale
    if (lock_->tryLock(0)) return Acquired;
    if (lock_->error() != QLockFile::LockFailedError) return Unavailable;
    // Held by a live process that is not this program.
    lock_->removeStaleLockFile();
    return lock_->tryLock(0) ? Acquired : Unavailable;
}
