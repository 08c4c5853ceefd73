// What the next start finds when the program dies right after a save.
#include "persistence_fixture.h"

class Crash : public PersistenceTest {};

TEST_F(Crash, TheAutosaveFileNeverHoldsLessThanTheLog) {
    const QString autosave = oldautosave(""); // this run's, named in zarn.ini
    loadfromautosave = false;
    addentry("Worked on", 300);
    dbchanged = true;
    ASSERT_EQ(savedatabase(true), 0);
    tasks[1].taskduration = 400; // more work, then Save
    ASSERT_EQ(savedatabase(false), 0);
    // Killed now: the next start reads the autosave file, which must not be older.
    const QByteArray log = readall("zarn.log");
    QFile f(autosave);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(logheading + f.readAll(), log);
    EXPECT_TRUE(log.contains(",200,"));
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
