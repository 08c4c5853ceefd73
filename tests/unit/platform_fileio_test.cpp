// The program's error numbers for the system's failures, the media they name,
// the second names that never replace a file, and the symbolic links that a
// write follows or refuses.
#include "platform/fileio.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

bool put(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

uid_t nobody() {
    const passwd* p = ::getpwnam("nobody");
    return p ? p->pw_uid : uid_t(-1);
}

bool ownedby(const QString& path, uid_t uid) {
    return ::lchown(QFile::encodeName(path).constData(), uid, gid_t(-1)) == 0;
}

bool setmode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// The writes that reach a file beside the log, each with what it leaves in
// the file that a link at name leads to, once it was "mine".
struct Write {
    const char* what;
    std::function<int(const QString& name)> run;
    QByteArray after;
};
const Write writes[] = {
    {"replace", [](const QString& n) { return writefileatomic(n, "new"); }, "new"},
    {"append", [](const QString& n) { return appendfile(n, "+more"); }, "mine+more"},
    {"second name", [](const QString& n) { return linkorcopy(n, n + ".second"); }, "mine"},
};

} // namespace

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

TEST(FileIo, LinkIsFollowedOnlyWhenTheUsersOwnInAFolderNoOneElseCanWrite) {
    ASSERT_EQ(::geteuid(), 0u) << "needs root to give a link to another user";
    struct Case {
        const char* name;
        mode_t folder;
        bool othersowns;
        const char* refusal; // empty: followed
    } cases[] = {
        {"own link, private folder", 0700, false, ""},
        {"own link, folder only its owner writes", 0755, false, ""},
        {"own link, folder all can write", 0777, false, "in a folder that others can write"},
        {"own link, folder its group can write", 0770, false, "in a folder that others can write"},
        {"own link, shared sticky folder", 01777, false, "in a folder that others can write"},
        {"link of another user, private folder", 0700, true, "belongs to another user"},
    };
    for (const Case& c : cases) {
        for (const Write& w : writes) {
            SCOPED_TRACE(std::string(c.name) + ", " + w.what);
            QTemporaryDir d;
            const QString victim = d.path() + "/victim", folder = d.path() + "/folder";
            const QString name = folder + "/zarn.log";
            ASSERT_TRUE(put(victim, "mine"));
            ASSERT_TRUE(QDir().mkdir(folder));
            ASSERT_TRUE(QFile::link(victim, name));
            if (c.othersowns) {
                ASSERT_TRUE(ownedby(name, nobody()));
            }
            ASSERT_TRUE(setmode(folder, c.folder));

            const int r = w.run(name);
            EXPECT_EQ(QFile::symLinkTarget(name), victim) << "the link stays";
            if (*c.refusal == 0) {
                EXPECT_EQ(r, 0);
                EXPECT_EQ(content(victim), w.after);
                continue;
            }
            EXPECT_EQ(r, LinkRefused);
            EXPECT_EQ(content(victim), "mine");
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                             QDir::NoDotAndDotDot),
                      QStringList{"zarn.log"})
                << "no file written beside it";
            EXPECT_EQ(lastfilefailure().path, name);
            EXPECT_EQ(lastfilefailure().reason,
                      QString("it is a symbolic link that ") +
                          (c.othersowns ? "" : "is ") + c.refusal +
                          "; Zarn follows only a link of your own in a folder that no one else "
                          "can write");
        }
    }
}

TEST(FileIo, EveryLinkOfAChainIsLookedAt) {
    QTemporaryDir d;
    const QString mine = d.path() + "/mine", shared = d.path() + "/shared";
    ASSERT_TRUE(QDir().mkdir(mine));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_TRUE(setmode(shared, 01777));
    const QString victim = mine + "/victim";
    ASSERT_TRUE(put(victim, "mine"));
    // mine/zarn.log -> mine/hop (relative) -> victim: both links may be followed.
    ASSERT_TRUE(QFile::link("hop", mine + "/zarn.log"));
    ASSERT_TRUE(QFile::link(victim, mine + "/hop"));
    EXPECT_EQ(appendfile(mine + "/zarn.log", "+1"), 0);
    EXPECT_EQ(content(victim), "mine+1");
    // mine/zarn.err -> shared/planted -> victim: the second one is refused.
    ASSERT_TRUE(QFile::link(shared + "/planted", mine + "/zarn.err"));
    ASSERT_TRUE(QFile::link(victim, shared + "/planted"));
    for (const Write& w : writes)
        EXPECT_EQ(w.run(mine + "/zarn.err"), LinkRefused) << w.what;
    EXPECT_EQ(content(victim), "mine+1");
    EXPECT_TRUE(lastfilefailure().reason.startsWith("it leads through the symbolic link " +
                                                    shared + "/planted, which is in a folder"))
        << lastfilefailure().reason.toStdString();
    // A link of the user's own to a file yet to be made: the write makes it.
    ASSERT_TRUE(QFile::link(mine + "/new", mine + "/fresh.log"));
    EXPECT_EQ(writefileatomic(mine + "/fresh.log", "first"), 0);
    EXPECT_EQ(content(mine + "/new"), "first");
}

// The same as an ordinary user, who cannot write past the rule as root can.
TEST(FileIo, LinksAsAnOrdinaryUser) {
    QTemporaryDir d;
    ASSERT_TRUE(setmode(d.path(), 0755));
    const QString own = d.path() + "/own", shared = d.path() + "/shared";
    ASSERT_TRUE(QDir().mkdir(own));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_TRUE(setmode(own, 0700));
    ASSERT_TRUE(setmode(shared, 01777));
    ASSERT_TRUE(ownedby(own, nobody()));
    // Planted by root in the user's own folder: a link the user does not own.
    ASSERT_TRUE(QFile::link("victim", own + "/planted.log"));
    EXPECT_EQ(runasnobody("FileIoAsNobody.*", d.path()), 0);
}

TEST(FileIoAsNobody, LinksOfOthersAndInSharedFoldersAreRefused) {
    const QString base = qEnvironmentVariable(asnobody);
    if (base.isEmpty()) GTEST_SKIP() << "runs as the child of FileIo.LinksAsAnOrdinaryUser";
    ASSERT_NE(::geteuid(), 0u);
    const QString victim = base + "/own/victim";
    ASSERT_TRUE(put(victim, "mine"));
    ASSERT_TRUE(QFile::link("victim", base + "/own/zarn.log"));
    ASSERT_TRUE(QFile::link(victim, base + "/shared/zarn.log"));
    EXPECT_EQ(appendfile(base + "/own/zarn.log", "+1"), 0);
    for (const QString& name : {base + "/own/planted.log", base + "/shared/zarn.log"})
        for (const Write& w : writes)
            EXPECT_EQ(w.run(name), LinkRefused) << name.toStdString() << " " << w.what;
    EXPECT_EQ(content(victim), "mine+1");
    EXPECT_EQ(writefileatomic(base + "/own/zarn.log", "new"), 0);
    EXPECT_EQ(content(victim), "new");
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

TEST(FileIo, AProcessStartIsTheSecondItBegan) {
    QTemporaryDir dir;
    // Its name in /proc/PID/stat holds blanks and a parenthesis.
    const QString copy = dir.path() + "/a ) b";
    ASSERT_TRUE(QFile::copy("/bin/sleep", copy));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QProcess p;
    p.start(copy, {"30"});
    ASSERT_TRUE(p.waitForStarted());
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    const std::optional<QDateTime> started = processstarted(p.processId());
    ASSERT_TRUE(started.has_value());
    EXPECT_GE(*started, before);
    EXPECT_LE(*started, after);
    p.kill();
    p.waitForFinished();
    EXPECT_FALSE(processstarted(0).has_value());
}
