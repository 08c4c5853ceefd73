// One running copy of the program per Windows directory.
#pragma once

#include <QString>

class InstanceLock {
  public:
    enum Outcome { Acquired, HeldByOther, Unavailable };
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // Locks the lock file in dir (both made when missing) for the life of
    // the process, in one step that no second copy can share; the system
    // drops the lock when the process ends, however it ends.
    // HeldByOther: another process holds it; no file was written or removed.
    // Unavailable: no lock file can be made there (a full disk, say).
    Outcome acquire(const QString& dir);

  private:
    int fd_ = -1;
};
