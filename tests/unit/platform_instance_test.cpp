// The single-instance lock: one holder at a time, a loser that changes no
// file, a lock that ends with its process, and a start where none can be made.
#include "platform/instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>

namespace {

// Names, sizes, contents and times of the files in dir.
QStringList listing(const QString& dir) {
    QStringList out;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        QFile file(f.filePath());
        file.open(QIODevice::ReadOnly);
        out << f.fileName() + " " + QString::number(f.size()) + " " +
                   QString::number(f.lastModified().toMSecsSinceEpoch()) + " " +
                   QString::fromUtf8(file.readAll().toHex());
    }
    return out;
}

void writefile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(InstanceLock, OneHolderAndALoserThatChangesNothing) {
    QTemporaryDir d;
    const QString dir = d.path() + "/win";
    auto first = std::make_unique<InstanceLock>();
    ASSERT_EQ(first->acquire(dir), InstanceLock::Acquired);
    EXPECT_TRUE(QFile::exists(dir + "/zarn.lock"));
    const QStringList before = listing(dir);
    InstanceLock second;
    EXPECT_EQ(second.acquire(dir), InstanceLock::HeldByOther);
    EXPECT_EQ(listing(dir), before);
    first.reset();
    EXPECT_EQ(second.acquire(dir), InstanceLock::Acquired);
}

TEST(InstanceLock, ALockFileLeftBehindIsTakenAsItIs) {
    QTemporaryDir d;
    // What a copy left that died, or an earlier version that wrote its process id.
    writefile(d.path() + "/zarn.lock", "4242\nzarn\nhost\n");
    const QStringList before = listing(d.path());
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(d.path()), InstanceLock::Acquired);
    EXPECT_EQ(listing(d.path()), before);
}

TEST(InstanceLock, HeldByAnotherProcessUntilItIsKilled) {
    QTemporaryDir d;
    writefile(d.path() + "/zarn.lock", "");
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // One process from the lock to its end: the shell becomes the sleep.
    holder.start("sh", {"-c", "exec 9<\"$0\" && flock --exclusive 9 && echo held && exec sleep 60",
                        d.path() + "/zarn.lock"});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(d.path()), InstanceLock::HeldByOther);
    holder.kill(); // the kernel drops the lock with the process
    holder.waitForFinished();
    EXPECT_EQ(lock.acquire(d.path()), InstanceLock::Acquired);
}

TEST(InstanceLock, AReadOnlyDirectoryLocksItsFileOrHasNone) {
    QTemporaryDir d;
    const QString dir = d.path() + "/ro";
    QDir().mkdir(dir);
    // A file system of its own, read-only also for root (the suite runs as root).
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=64k"), 0)
        << "mounting needs root";
    writefile(dir + "/zarn.lock", "");
    ::mount(nullptr, QFile::encodeName(dir).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
            "size=64k");
    {
        InstanceLock first, second;
        EXPECT_EQ(first.acquire(dir), InstanceLock::Acquired);
        EXPECT_EQ(second.acquire(dir), InstanceLock::HeldByOther);
        InstanceLock none;
        EXPECT_EQ(none.acquire(dir + "/sub"), InstanceLock::Unavailable);
    }
    ::umount(QFile::encodeName(dir).constData());
    // A directory that cannot be made: the program runs without a lock.
    writefile(d.path() + "/file", "");
    InstanceLock nowhere;
    EXPECT_EQ(nowhere.acquire(d.path() + "/file/win"), InstanceLock::Unavailable);
}
