// The state directory at start-up: which autosave files are recovered, and
// what finished runs left that goes.
#include "persistence_fixture.h"

#include "persistence/autosave.h"
#include "platform/runfile.h"

#include <unistd.h>

namespace {

QByteArray entry(const QString& title) {
    return "\"20261222\",\"10:45\",\"/usr/bin/prog\",\"" + title.toUtf8() +
           "\",\"\",12,\"202612221045\"\r\n";
}

} // namespace

class StateDirectory : public PersistenceTest {
  protected:
    // An autosave file with its run file; age in seconds before now.
    QString autosave(const QString& name, const QByteArray& content, const QByteArray& run,
                     int age = 0) {
        if (!run.isNull()) statefile(name + ".run", run);
        const QString p = statefile(name, content);
        QFile f(p);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(-age),
                      QFileDevice::FileModificationTime);
        return p;
    }
    QStringList names() const {
        return QDir(statedir()).entryList(QDir::Files | QDir::System, QDir::Name);
    }
};

TEST_F(StateDirectory, RecoversTheNamedFileThenFinishedRunsOfThisSettingsFileNewestFirst) {
    const QByteArray mine = runtext(logfile), other = "ini=/elsewhere/zarn.ini\nlog=\n";
    const QString named = autosave("ZARnamed1", entry("Named"), QByteArray(), 50);
    const QString older = autosave("ZARolder1", entry("Older"), mine, 20);
    const QString newer = autosave("ZARnewer1", entry("Newer"), mine, 10);
    autosave("ZARempty1", "", mine);                           // nothing to recover
    autosave("ZARother1", entry("Other"), other);              // its own start recovers it
    autosave("ZARnorun1", entry("No run file"), QByteArray()); // whose, is not known
    autosave("ZARbad-01", entry("Bad name"), mine);
    RunFile live;
    autosave("ZARlive01", entry("Live"), mine);
    ASSERT_EQ(live.take(statedir() + "/ZARlive01.run", false), 0); // a copy that still runs
    statefile("ZARwhat01.XyZ123", entry("A write that never ended"));

    tempfilename = named;
    loadfromautosave = true;
    EXPECT_EQ(autosavecandidates(), (QStringList{named, newer, older}));
    loadfromautosave = false; // a normal quit emptied the key
    EXPECT_EQ(autosavecandidates(), (QStringList{newer, older}));

    // A copy that still runs keeps its file, also when the key names it.
    tempfilename = statedir() + "/ZARlive01";
    loadfromautosave = true;
    EXPECT_EQ(autosavecandidates(), (QStringList{newer, older}));
}

TEST_F(StateDirectory, TheStartRecoversWhatItMustAndThenRemovesWhatFinishedRunsLeft) {
    const QByteArray mine = runtext(logfile);
    autosave("ZARkilled", entry("Killed"), mine);       // recovered, then removed
    autosave("ZARempty1", "", mine);                    // killed before its first autosave
    autosave("ZARempty2", "", QByteArray());            // the same, by an older program
    statefile("ZARkilled.AbC123", entry("Killed too")); // killed inside a save
    statefile("ZARgone01.run", mine);                   // its autosave file went
    autosave("ZARother1", entry("Other"), "ini=/elsewhere/zarn.ini\nlog=\n");
    autosave("ZARcut001", "\"cut", mine, 20); // damaged: kept for the user
    RunFile live;
    autosave("ZARlive01", "", "ini=/elsewhere/zarn.ini\nlog=\n");
    statefile("ZARlive01.XyZ123", entry("Being written"));
    ASSERT_EQ(live.take(statedir() + "/ZARlive01.run", false), 0);
    const QString theirs = autosave("ZARtheirs", "", QByteArray());
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    ASSERT_TRUE(QFile::link(statefile("notes.txt", ""), statedir() + "/ZARlink01"));

    loadatstartup();
    newautosavefile();
    EXPECT_EQ(lastused, 1);
    EXPECT_EQ(tasks[1].tasktitle, "Killed");
    const QString own = QFileInfo(tempfilename).fileName();
    QStringList left = names();
    left.removeAll(own);
    left.removeAll(own + ".run");
    EXPECT_EQ(left, (QStringList{"ZARcut001", "ZARcut001.run", "ZARlink01", "ZARlive01",
                                 "ZARlive01.XyZ123", "ZARlive01.run", "ZARother1", "ZARother1.run",
                                 "ZARtheirs", "notes.txt"}));
    EXPECT_EQ(QFileInfo(tempfilename).size(), entry("Killed").size());
}
