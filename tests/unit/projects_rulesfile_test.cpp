/*
 * Checks reading and saving the project rules in real temporary folders, one shared between
 * machines and one for this machine's state. A read gives the text, an error number and a version,
 * and a save hands that version back so that it can be refused if the file has changed since.
 */
#include "projects/rulesfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

QByteArray content(const QString& path) {
    QFile f(path);
    // The marker tells a file that cannot be opened from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

TEST(RulesFile, SavesOnlyOverWhatWasReadAndKeepsACopyForWhenTheFolderIsAway) {
    QTemporaryDir shared, state;
    RulesText r = readrules(shared.path(), state.path());
    EXPECT_EQ(r.error, ENOENT);
    // Even a read that found no file gives a version, with which the first save can create it.
    QByteArray version = r.version;
    ASSERT_EQ(saverules(shared.path(), state.path(), "[A]\n", version), 0);
    EXPECT_EQ(content(shared.filePath("projects.ini")), "[A]\n");
    // Hidden files are listed too, so a temporary file left by the save would show.
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"projects.ini"});

    // Another machine saves meanwhile: this save refuses and writes nothing.
    QFile other(shared.filePath("projects.ini"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[B]\n");
    other.close();
    QByteArray stale = version;
    EXPECT_EQ(saverules(shared.path(), state.path(), "[C]\n", stale), ESTALE);
    EXPECT_EQ(content(shared.filePath("projects.ini")), "[B]\n");

    // This read also refreshes the copy in the state folder: [B] was written by the other machine,
    // and the read below still finds it with the shared folder gone.
    r = readrules(shared.path(), state.path());
    EXPECT_EQ(r.text, "[B]\n");
    EXPECT_FALSE(r.fromcopy);
    const QString away = shared.path() + "/gone";
    r = readrules(away, state.path());
    EXPECT_TRUE(r.fromcopy);
    EXPECT_EQ(r.text, "[B]\n");
}

TEST(RulesFile, ALinkInTheFolderIsNeitherReadNorWrittenThrough) {
    QTemporaryDir shared, state, elsewhere;
    const QString target = elsewhere.filePath("bashrc");
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("echo hi\n");
    t.close();
    ASSERT_EQ(symlink(qPrintable(target), qPrintable(shared.filePath("projects.ini"))), 0);
    const RulesText r = readrules(shared.path(), state.path());
    EXPECT_EQ(r.error, ELOOP);
    EXPECT_TRUE(r.text.isEmpty());
    QByteArray version = "whatever";
    // Either the link or the made-up version may be the reason to refuse, so no particular error
    // is asked for. What matters is that the link's target stays unchanged.
    EXPECT_NE(saverules(shared.path(), state.path(), "[A]\n", version), 0);
    EXPECT_EQ(content(target), "echo hi\n");
}

} // namespace
