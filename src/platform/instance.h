// One running copy of the program per Windows directory.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

class InstanceLock {
  public:
    enum Outcome { Acquired, HeldByOther, Unavailable };
    InstanceLock();
    ~InstanceLock();
    // Takes the lock in dir (made when missing). A lock whose owner is dead,
    // or whose process id now belongs to another program, is taken over.
    // Unavailable: no lock file can be made there (a full disk, say).
    Outcome acquire(const QString& dir);

  private:
    std::unique_ptr<QLockFile> lock_;
};
