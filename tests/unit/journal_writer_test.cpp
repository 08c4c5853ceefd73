// The journal's writing: the local append and its ids, and the batches that
// deliver it to the machine's folder: claimed by its owner file, healed when
// cut or mounted anew, and never written through a link.
#include "journal/journalwriter.h"

#include "support/journalfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

namespace {

const QDate day(2026, 12, 22);

struct JournalWriter : ::testing::Test {
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    void write(const QString& name, const QByteArray& data, bool append = false) const {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile f(path(name));
        ASSERT_TRUE(f.open(append ? QIODevice::Append : QIODevice::WriteOnly));
        f.write(data);
    }
    static JournalTick tick(const QString& title, int minute, const QDate& on = day) {
        return {QDateTime(on, QTime(10, minute)), 30, "/usr/bin/editor", title, {}, TickKind::Tick, 0};
    }
    // Appends ticks of the titles to the local journal, a minute apart.
    void ticks(const QStringList& titles, const QDate& on = day) {
        LocalJournal local(path("local"));
        int minute = 0;
        for (const QString& t : titles) {
            JournalTick line = tick(t, minute++, on);
            ASSERT_EQ(local.append(line), 0);
        }
    }
    DeliveryPlaces places(const QByteArray& id = "00c0ffee00c0ffee") const {
        return {path("local"), path("shared"), false, "desk", id};
    }
    DeliveryResult batch(const QByteArray& id = "00c0ffee00c0ffee") {
        return deliverbatch(places(id), memo);
    }
    QString dayfile(const QString& host = "desk") const {
        return "shared/" + host + "/" + journaldayname(day);
    }
    DeliveryMemo memo;
};

} // namespace

// Ids rise by one per line across days and runs; a run starts after the
// largest id of the last days' tails, a torn last line ended first.
TEST_F(JournalWriter, IdsRiseAcrossDaysAndRunsAndATornLineIsEnded) {
    ticks({"a", "b"});
    ticks({"c"}, day.addDays(1));
    write("local/" + journaldayname(day.addDays(1)), "2026-12-23T10:05:00+00:00,30,\"x\",\"to", true);
    ticks({"d"}, day.addDays(1));
    ticks({"e"}, day); // a clock set back: the earlier day's file gets the next id
    ticks({"f"}, day.addDays(1));
    EXPECT_EQ(journalticks(read("local/" + journaldayname(day))),
              (QStringList{"tick 30 /usr/bin/editor|a| 10:00:00 #1",
                           "tick 30 /usr/bin/editor|b| 10:01:00 #2",
                           "tick 30 /usr/bin/editor|e| 10:00:00 #5"}));
    const QByteArray next = read("local/" + journaldayname(day.addDays(1)));
    EXPECT_EQ(journalticks(next), (QStringList{"tick 30 /usr/bin/editor|c| 10:00:00 #3",
                                               "tick 30 /usr/bin/editor|d| 10:00:00 #4",
                                               "tick 30 /usr/bin/editor|f| 10:00:00 #6"}));
    EXPECT_TRUE(next.contains(",\"to\r\n2026-12-23T10:00:00")) << next.toStdString();
    EXPECT_TRUE(next.startsWith(journalheading));
    EXPECT_EQ(next.count(journalheading), 1);
}

TEST_F(JournalWriter, TheMachinesIdIsMadeOnceAndTheLocalFilesAreNoLinks) {
    LocalJournal local(path("local"));
    const QByteArray id = local.machineid();
    EXPECT_EQ(id.size(), 16);
    EXPECT_EQ(LocalJournal(path("local")).machineid(), id);
    write("target", "kept");
    ASSERT_EQ(symlink(qPrintable(path("target")), qPrintable(path("local/" + journaldayname(day)))), 0);
    JournalTick t = tick("a", 0);
    EXPECT_EQ(LocalJournal(path("local")).append(t), ELOOP);
    EXPECT_EQ(read("target"), "kept");
    Correction c;
    c.made = c.from = c.to = QDateTime(day, QTime(12, 0));
    EXPECT_EQ(local.append(c), 0);
    EXPECT_EQ(c.id, 1);
    EXPECT_EQ(local.append(c), 0);
    EXPECT_EQ(c.id, 2);
    EXPECT_TRUE(read("local/corrections.csv").startsWith(correctionsheading));
}

// A batch claims the folder and appends what it lacks: all at first, only
// the new lines after, nothing when nothing is new; a file cut short (a
// restore) or torn receives what follows its last id.
TEST_F(JournalWriter, ABatchAppendsWhatTheFolderLacks) {
    ticks({"a", "b", "c"});
    ASSERT_TRUE(QDir().mkdir(path("shared")));
    DeliveryResult r = batch();
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.folder, "desk");
    EXPECT_EQ(r.lines, 3);
    EXPECT_EQ(read(dayfile()), read("local/" + journaldayname(day)));
    EXPECT_EQ(read("shared/desk/.owner"), "00c0ffee00c0ffee\n");
    EXPECT_EQ(batch().lines, 0);
    ticks({"d"});
    EXPECT_EQ(batch().lines, 1);
    EXPECT_EQ(read(dayfile()), read("local/" + journaldayname(day)));

    const QByteArray whole = read(dayfile());
    const qsizetype second = whole.indexOf("\r\n", whole.indexOf(",tick,2")) + 2;
    write(dayfile(), whole.first(second) + "2026-12-22T10:02:00+00:00,30,\"/usr/bin/ed");
    r = batch();
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.lines, 2);
    const QByteArray healed = read(dayfile());
    EXPECT_TRUE(healed.startsWith(whole.first(second)));
    EXPECT_TRUE(healed.contains("/usr/bin/ed\r\n")) << "the torn line ended alone";
    EXPECT_EQ(journalticks(healed), journalticks(whole));
}

// A folder mounted over the path since the last batch is another folder:
// it receives every line it lacks, and its own lines stay.
TEST_F(JournalWriter, AFolderMountedSinceReceivesTheWholeJournal) {
    ticks({"a", "b"});
    ASSERT_TRUE(QDir().mkdir(path("shared")));
    ASSERT_EQ(batch().lines, 2);
    ASSERT_TRUE(QDir().rename(path("shared"), path("before-the-mount")));
    write("shared/desk/.owner", "00c0ffee00c0ffee\n");
    write(dayfile(), journalheading + "2026-12-22T09:00:00+00:00,30,\"/usr/bin/mail\",\"Inbox\",\"\",tick,0\r\n");
    const QByteArray medium = read(dayfile());
    EXPECT_EQ(batch().lines, 2);
    EXPECT_TRUE(read(dayfile()).startsWith(medium));
    EXPECT_EQ(journalticks(read(dayfile())).size(), 3);
}

// Another machine's id in the owner file: this one writes a folder of its
// own name and a part of its id, and that folder holds its id.
TEST_F(JournalWriter, AFolderOwnedByAnotherMachineIsLeftToIt) {
    ticks({"a"});
    write("shared/desk/.owner", "0123456789abcdef\n");
    const DeliveryResult r = batch();
    EXPECT_EQ(r.error, 0);
    EXPECT_TRUE(r.ownedbyother);
    EXPECT_EQ(r.folder, "desk-00c0");
    EXPECT_EQ(QDir(path("shared/desk")).entryList(QDir::Files | QDir::Hidden), QStringList{".owner"});
    EXPECT_EQ(read("shared/desk-00c0/.owner"), "00c0ffee00c0ffee\n");
    EXPECT_EQ(journalticks(read(dayfile("desk-00c0"))).size(), 1);
}

// A link planted at a file or at the machine's folder is reported and passed
// over: the file it points to stays byte for byte as it was.
TEST_F(JournalWriter, NoLinkIsWrittenThrough) {
    ticks({"a"});
    write("bashrc", "echo hello\n");
    write("shared/desk/.owner", "00c0ffee00c0ffee\n");
    ASSERT_EQ(symlink("../../bashrc", qPrintable(path(dayfile()))), 0);
    DeliveryResult r = batch();
    EXPECT_EQ(r.links, QStringList{path(dayfile())});
    EXPECT_EQ(read("bashrc"), "echo hello\n");

    QDir(path("shared/desk")).removeRecursively();
    QDir().mkpath(path("elsewhere"));
    ASSERT_EQ(symlink(qPrintable(path("elsewhere")), qPrintable(path("shared/desk"))), 0);
    r = batch();
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.links, QStringList{path("shared/desk")});
    EXPECT_EQ(r.folder, "desk-00c0");
    EXPECT_TRUE(QDir(path("elsewhere")).isEmpty());
}

// A history folder the settings name is never made; the default one is.
TEST_F(JournalWriter, AMissingFolderIsMadeOnlyWhereItMayBe) {
    ticks({"a"});
    DeliveryResult r = batch();
    EXPECT_EQ(r.error, ENOENT);
    EXPECT_EQ(r.where, path("shared"));
    EXPECT_FALSE(QFileInfo::exists(path("shared")));
    DeliveryPlaces p = places();
    p.makehistory = true;
    r = deliverbatch(p, memo);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(journalticks(read(dayfile())).size(), 1);
}

// The thread runs a batch a request and tells its result; finish runs the last.
TEST_F(JournalWriter, TheThreadDeliversAndFinishes) {
    ticks({"a"});
    ASSERT_TRUE(QDir().mkdir(path("shared")));
    std::mutex m;
    std::condition_variable told;
    std::vector<DeliveryResult> results;
    JournalDelivery delivery([&](const DeliveryResult& r) {
        const std::lock_guard lock(m);
        results.push_back(r);
        told.notify_all();
    });
    delivery.request(places());
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(10), [&] { return !results.empty(); }));
    }
    ticks({"b"});
    EXPECT_TRUE(delivery.finish(places(), 10000));
    const std::lock_guard lock(m);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].lines + results[1].lines, 2);
    EXPECT_EQ(delivery.busyms(), 0);
}
