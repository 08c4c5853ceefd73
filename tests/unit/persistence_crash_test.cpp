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
