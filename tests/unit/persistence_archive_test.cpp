// A new log begins: the log it replaces goes into archive/ under the time of
// its last save, never over another, and the archive keeps what its setting says.
#include "persistence_fixture.h"

#include "persistence/archive.h"
#include "persistence/history.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QByteArray entry(const QString& title, int minutes) {
    return "\"20261221\",\"09:00\",\"/usr/bin/prog\",\"" + title.toUtf8() + "\",\"\"," +
           QByteArray::number(minutes) + ",\"202612210900\"\r\n";
}

const QDateTime lastsaved(QDate(2026, 12, 21), QTime(18, 5, 40));

} // namespace

class Archive : public PersistenceTest {
  protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        knownlog.clear(); // as at start-up
        newlogthistime = 1;
        mintime = 0;
    }
    // The log of the last run, saved at that moment.
    void lastlog(const QByteArray& entries, const QDateTime& saved = lastsaved) {
        writeall("zarn.log", logheading + entries);
        QFile f(path("zarn.log"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(saved, QFileDevice::FileModificationTime));
    }
    QStringList archived() const {
        return QDir(path("archive")).entryList(QDir::Files, QDir::Name);
    }
    void newentry() {
        addentry("This run", 4);
        dbchanged = true;
    }
};

TEST_F(Archive, TheRetiredLogIsKeptUnderTheTimeOfItsLastSave) {
    lastlog(entry("Yesterday", 40));
    loadatstartup();
    EXPECT_EQ(lastused, 0) << "a new log begins";
    EXPECT_EQ(archived(), QStringList{"zarn-20261221-1805.log"});
    EXPECT_EQ(readall("archive/zarn-20261221-1805.log"), logheading + entry("Yesterday", 40));
    EXPECT_EQ(mode(path("archive")), 0700);
    EXPECT_TRUE(view.boxes.isEmpty());
    newentry();
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(readall("zarn.log"), logheading + "\"20261222\",\"10:45\",\"/usr/bin/prog\","
                                                "\"This run\",\"\",2,\"202612221045\"\r\n");
    EXPECT_EQ(readall("archive/zarn-20261221-1805.log"), logheading + entry("Yesterday", 40));
    EXPECT_FALSE(QFile::exists(path("zarn.bak"))) << "no backup unless asked for";
}

TEST_F(Archive, TheBackupRuleStaysAsItIs) {
    makebackup = 1;
    lastlog(entry("Yesterday", 40));
    loadatstartup();
    newentry();
    ASSERT_EQ(savedatabase(false), 0);
    EXPECT_EQ(readall("zarn.bak"), logheading + entry("Yesterday", 40));
    EXPECT_EQ(readall("archive/zarn-20261221-1805.log"), logheading + entry("Yesterday", 40));
}

TEST_F(Archive, NoNameIsEverTakenTwiceAndALogIsArchivedOnce) {
    QDir().mkpath(path("archive"));
    writeall("archive/zarn-20261221-1805.log", "another run's log");
    lastlog(entry("Yesterday", 40));
    loadatstartup();
    EXPECT_EQ(archived(), (QStringList{"zarn-20261221-1805-2.log", "zarn-20261221-1805.log"}));
    EXPECT_EQ(readall("archive/zarn-20261221-1805.log"), "another run's log");
    // A start that ended before its first save leaves the same log: it is there already.
    resetstate();
    SetUp();
    loadatstartup();
    EXPECT_EQ(archived(), (QStringList{"zarn-20261221-1805-2.log", "zarn-20261221-1805.log"}));
}

TEST_F(Archive, WithoutALogThereIsNothingToArchive) {
    loadatstartup();
    EXPECT_FALSE(QFileInfo::exists(path("archive")));
    EXPECT_EQ(knownlog, logfile);
}

TEST_F(Archive, TheLastRunsSaveIsCompletedAndThatLogArchived) {
    lastlog(entry("Saved before the crash", 10));
    oldautosave(entry("Saved before the crash", 12) + entry("Autosaved", 3));
    loadatstartup();
    EXPECT_EQ(lastused, 0);
    // Named after the disk's time of that save, which is this start's.
    const QStringList names = archived();
    ASSERT_EQ(names.size(), 1);
    EXPECT_TRUE(QRegularExpression("^zarn-\\d{8}-\\d{4}\\.log$").match(names[0]).hasMatch());
    EXPECT_EQ(readall("archive/" + names[0]),
              logheading + entry("Saved before the crash", 12) + entry("Autosaved", 3));
}

TEST_F(Archive, TheArchiveKeepsWhatItsDaysSay) {
    archivekeepdays = 10; // the fake clock's today is 2026-12-22
    QDir().mkpath(path("archive"));
    for (const char* name : {"zarn-20261201-0900.log", "zarn-20261211-2359-2.log",
                             "zarn-20261212-0000.log", "notes.txt", "zarn-2026-12-01.log"})
        writeall(QString("archive/") + name, name);
    lastlog(entry("Long ago", 40), QDateTime(QDate(2026, 11, 2), QTime(8, 0)));
    loadatstartup();
    EXPECT_EQ(archived(), (QStringList{"notes.txt", "zarn-2026-12-01.log",
                                       "zarn-20261102-0800.log", "zarn-20261212-0000.log"}))
        << "the log archived now stays until the next new log";
}

// A file in the archive's way, or a link planted in its place in a folder
// that others may write.
TEST_F(Archive, AnArchiveThatCannotBeMadeKeepsTheLogBesideIt) {
    for (const bool planted : {false, true}) {
        SCOPED_TRACE(planted);
        if (planted) {
            QFile::remove(path("archive"));
            QFile::remove(path("zarn.log.retired-1"));
            QDir().mkpath(path("elsewhere"));
            ASSERT_TRUE(QFile::link(path("elsewhere"), path("archive")));
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0770), 0);
            view.boxes.clear();
        } else {
            writeall("archive", "a file in the folder's way");
        }
        lastlog(entry("Yesterday", 40));
        loadatstartup();
        EXPECT_EQ(readall("zarn.log.retired-1"), logheading + entry("Yesterday", 40));
        ASSERT_EQ(boxtexts().size(), 1);
        EXPECT_TRUE(boxtexts()[0].startsWith("Zarn could not keep the log file " +
                                             path("zarn.log") + " in the archive " +
                                             path("archive/") + ": "));
        EXPECT_TRUE(boxtexts()[0].endsWith("\r\nIt is kept as " + path("zarn.log.retired-1") +
                                           ", and a new log file begins."));
        newentry();
        ASSERT_EQ(savedatabase(false), 0);
        EXPECT_EQ(readall("zarn.log.retired-1"), logheading + entry("Yesterday", 40));
        if (planted) {
            EXPECT_TRUE(QDir(path("elsewhere")).isEmpty());
        }
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0700), 0);
}

// Neither the archive nor a name beside the log (a link in a folder that
// others may write is not followed): the log stays as it is, and the first
// save fails rather than replace it.
TEST_F(Archive, ALogThatCanBeKeptNowhereIsNeverReplaced) {
    QDir().mkpath(path("elsewhere"));
    QFile real(path("elsewhere/zarn.log"));
    ASSERT_TRUE(real.open(QIODevice::WriteOnly));
    real.write(logheading + entry("Yesterday", 40));
    real.close();
    ASSERT_TRUE(QFile::link(path("elsewhere/zarn.log"), path("zarn.log")));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0770), 0);
    loadatstartup();
    EXPECT_TRUE(archived().isEmpty());
    newentry();
    EXPECT_NE(savedatabase(false), 0);
    EXPECT_EQ(contents(path("elsewhere/zarn.log")), logheading + entry("Yesterday", 40));
    EXPECT_TRUE(QFileInfo(path("zarn.log")).isSymLink());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0700), 0);
}
