// The program's error numbers for the system's failures, the media they name,
// and the second names that never replace a file.
#include "platform/fileio.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>

TEST(FileIo, ErrorNumbers) {
    QTemporaryDir d;
    QFile(d.path() + "/file").open(QIODevice::WriteOnly);
    struct Case {
        int posix;
        QString path;
        int number;
    } cases[] = {
        {ENOENT, d.path() + "/zarn.log", 53},
        {ENOENT, d.path() + "/gone/zarn.log", 76},
        {ENOTDIR, d.path() + "/file/zarn.log", 76},
        // A removable medium that is out: its directory is gone.
        {ENOENT, "/media/zarn-no-such-medium/zarn.log", 68},
        {ENOENT, "/run/media/someone/zarn-no-such-medium/zarn/zarn.log", 68},
        {ENXIO, d.path() + "/zarn.log", 68},
        {EBUSY, d.path() + "/zarn.log", 55},
        {EEXIST, d.path() + "/zarn.log", 58},
        {ENOSPC, d.path() + "/zarn.log", 61},
        {EDQUOT, d.path() + "/zarn.log", 61},
        {EACCES, d.path() + "/zarn.log", 70},
        {EPERM, d.path() + "/zarn.log", 70},
        {EROFS, d.path() + "/zarn.log", 75},
        {EISDIR, d.path() + "/zarn.log", 75},
        {EIO, d.path() + "/zarn.log", 57},
        {ENOMEM, d.path() + "/zarn.log", 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errnumber(c.posix, c.path), c.number) << c.posix << " " << c.path.toStdString();
}

TEST(FileIo, MediumIsNamedByItsMountPoint) {
    QTemporaryDir d;
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    const QString mine = "/media/" + QString::fromLocal8Bit(me->pw_name) + "/ZARN-NO-STICK";
    QProcess findmnt;
    findmnt.start("findmnt", {"-n", "-o", "TARGET", "--target", d.path()});
    ASSERT_TRUE(findmnt.waitForFinished());
    const QString holding = QString::fromLocal8Bit(findmnt.readAll()).trimmed();
    ASSERT_FALSE(holding.isEmpty());
    struct Case {
        QString path, point;
    } cases[] = {
        {"/media/zarn-no-such-medium/zarn.log", "/media/zarn-no-such-medium"},
        {"/media/zarn-no-such-medium/logs/zarn.log", "/media/zarn-no-such-medium"},
        {mine + "/logs/zarn.log", mine},
        {"/run/media/someone/zarn-no-such-medium/zarn/zarn.log",
         "/run/media/someone/zarn-no-such-medium"},
        // Nothing missing: the mount that holds the file.
        {d.path() + "/zarn.log", holding},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mountpointof(c.path), c.point) << c.path.toStdString();
        EXPECT_EQ(errnumber(ENOENT, c.path), c.path.startsWith(d.path()) ? 53 : 68);
    }
}

TEST(FileIo, FailureKeepsItsFileAndTheSystemsReason) {
    QTemporaryDir d;
    QByteArray data;
    EXPECT_EQ(readfile(d.path(), data), 75);
    EXPECT_EQ(lastfilefailure().number, 75);
    EXPECT_EQ(lastfilefailure().path, d.path());
    EXPECT_EQ(lastfilefailure().reason, "Is a directory");
    EXPECT_EQ(appendfile(d.path() + "/gone/zarn.err", "x"), 76);
    EXPECT_EQ(lastfilefailure().path, d.path() + "/gone/zarn.err");
    EXPECT_EQ(lastfilefailure().reason, "No such file or directory");
}

TEST(FileIo, SecondNameNeverReplacesAndFollowsSymbolicLinks) {
    QTemporaryDir d;
    const QString real = d.path() + "/real", link = d.path() + "/link";
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_EQ(linkorcopy(link, d.path() + "/second"), 0);
    EXPECT_EQ(linkorcopy(link, d.path() + "/second"), 58);
    ASSERT_EQ(writefileatomic(link, "new"), 0);
    QFile second(d.path() + "/second");
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), "old") << "a name of the file itself, not of the link";
    EXPECT_EQ(QFile::symLinkTarget(link), real);
    QFile now(real);
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FileIo, ProgramFileReplacedWhileItRunsKeepsItsName) {
    QTemporaryDir dir;
    const QString copy = dir.path() + "/sleeper";
    ASSERT_TRUE(QFile::copy("/bin/sleep", copy));
    QProcess p;
    p.start(copy, {"30"});
    ASSERT_TRUE(p.waitForStarted());
    EXPECT_EQ(processexe(p.processId()), copy);
    QFile::remove(copy); // an upgrade replaces the file: the kernel adds " (deleted)"
    EXPECT_EQ(processexe(p.processId()), copy);
    p.kill();
    p.waitForFinished();
    EXPECT_FALSE(processexe(0).has_value());
}
