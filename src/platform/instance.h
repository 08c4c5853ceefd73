// One running copy of the program per Windows directory.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

class InstanceLock {
  public:
    InstanceLock();
    ~InstanceLock();
    // True when no other live copy holds the lock; a lock left by a dead
    // process is taken over. Creates dir when it is missing.
    bool acquire(const QString& dir);
    // True when a live copy holds the lock; touches no file.
    static bool heldbyother(const QString& dir);

  private:
    std::unique_ptr<QLockFile> lock_;
};
