#include "platform/instance.h"

#include "platform/fileio.h"

#include <QLockFile>

#include <signal.h>

namespace {

const QString lockname = "/zarn.lock";

} // namespace

InstanceLock::InstanceLock() = default;
InstanceLock::~InstanceLock() = default;

bool InstanceLock::heldbyother(const QString& dir) {
    qint64 pid = 0;
    QString host, app;
    QLockFile probe(dir + lockname);
    if (!probe.getLockInfo(&pid, &host, &app)) return false;
    return pid > 0 && pid != ownpid() && ::kill(pid_t(pid), 0) == 0;
}

bool InstanceLock::acquire(const QString& dir) {
    if (makedirectory(dir) != 0) return false;
    lock_ = std::make_unique<QLockFile>(dir + lockname);
    lock_->setStaleLockTime(0); // only a dead owner makes the lock stale
    return lock_->tryLock(0);
}
