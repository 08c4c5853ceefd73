// What the next start finds when the program dies right after a save, or
// between its two writes.
#include "persistence_fixture.h"

#include "persistence/autosave.h"

#include <sys/mount.h>
#include <unistd.h>

class Crash : public PersistenceTest {
  protected:
    void TearDown() override {
        betweenwrites = nullptr;
        PersistenceTest::TearDown();
    }
};

TEST_F(Crash, TheAutosaveFileNeverHoldsLessThanTheLog) {
    newautosavefile();
    addentry("Worked on", 300);
    dbchanged = true;
    ASSERT_EQ(savedatabase(true), 0);
    tasks[1].taskduration = 400; // more work, then Save
    // Killed between the two writes: the next start reads the autosave file,
    // which already holds the new save while the log still holds the old.
    QByteArray autosave, log;
    betweenwrites = [&] {
        autosave = contents(tempfilename);
        log = readall("zarn.log");
    };
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_TRUE(autosave.contains(",200,"));
    EXPECT_TRUE(log.isEmpty());
    // Killed after it: both hold it.
    EXPECT_EQ(logheading + contents(tempfilename), readall("zarn.log"));
    EXPECT_TRUE(readall("zarn.log").contains(",200,"));
}

TEST_F(Crash, ALostLogDirectoryMovesTheLogAlsoWithoutBackups) {
    makebackup = 0;
    logfilepath = dir.path() + "/gone/";
    addentry("Kept", 300);
    dbchanged = true;
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(logfilepath, windir + "/");
    EXPECT_TRUE(readall("zarn.log").contains("\"Kept\""));
    EXPECT_TRUE(
        errors().value(0).endsWith("ERROR 76: That path doesn't exist." + dir.path() + "/gone/"));
    EXPECT_EQ(errors().value(1), "Using Windows directory for logfile");
}

// The state directory on a small file system of its own, which a test fills.
TEST_F(Crash, AnAutosaveFileThatCannotBeRewrittenGoesOnceTheLogHoldsTheSave) {
    const QString state = dir.path() + "/state";
    QDir().mkpath(state);
    ASSERT_EQ(::geteuid(), 0u) << "mounts a file system";
    const QByteArray at = QFile::encodeName(state);
    ASSERT_EQ(::mount("tmpfs", at.constData(), "tmpfs", 0, "size=64k"), 0);
    // This run's files go first: a file held open keeps the file system busy.
    struct Unmount {
        const QByteArray& at;
        ~Unmount() {
            endautosave();
            ::umount(at.constData());
        }
    } unmount{at};
    newautosavefile();
    addentry("Worked on", 300);
    dbchanged = true;
    ASSERT_EQ(savedatabase(true), 0);
    {
        QFile filler(state + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
        }
    }
    for (int i = 0; i < 40; ++i)
        addentry("Long title number " + QString::number(i), 30);
    ASSERT_EQ(savedatabase(false), 0);
    // Older than the log, it would be read in the log's place after a crash.
    EXPECT_FALSE(fileexists(tempfilename));
    EXPECT_TRUE(readall("zarn.log").contains("Long title number 39"));
}
