#include "platform/safefolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct SafeFolderTest : ::testing::Test {
    QTemporaryDir dir;
    QString path(const char* name) { return dir.filePath(name); }
    void write(const char* name, const QByteArray& data) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QByteArray read(const char* name) {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
};

TEST_F(SafeFolderTest, NoLinkIsFollowedAndNothingWaitsOnAFifo) {
    write("target", "before");
    QDir().mkdir(path("real"));
    ASSERT_EQ(symlink(qPrintable(path("target")), qPrintable(path("file-link"))), 0);
    ASSERT_EQ(symlink(qPrintable(path("real")), qPrintable(path("folder-link"))), 0);
    ASSERT_EQ(mkfifo(qPrintable(path("fifo")), 0600), 0);
    int error = 0;
    const SafeFolder root = SafeFolder::open(dir.path(), error);
    ASSERT_EQ(error, 0);
    EXPECT_FALSE(root.openappend("file-link", error).isopen());
    EXPECT_EQ(error, ELOOP);
    EXPECT_FALSE(root.openread("file-link", error).isopen());
    EXPECT_EQ(error, ELOOP);
    EXPECT_FALSE(root.sub("folder-link", true, error).isopen());
    EXPECT_EQ(error, ELOOP);
    EXPECT_FALSE(root.openread("fifo", error).isopen());
    EXPECT_FALSE(root.openappend("fifo", error).isopen());
    EXPECT_FALSE(root.sub("..", false, error).isopen());
    EXPECT_EQ(read("target"), "before");

    std::map<QString, SafeFolder::Kind> kinds;
    for (const auto& e : root.entries(error)) kinds[e.name] = e.kind;
    EXPECT_EQ(kinds["file-link"], SafeFolder::Kind::Link);
    EXPECT_EQ(kinds["folder-link"], SafeFolder::Kind::Link);
    EXPECT_EQ(kinds["real"], SafeFolder::Kind::Folder);
    EXPECT_EQ(kinds["target"], SafeFolder::Kind::File);
    EXPECT_EQ(kinds["fifo"], SafeFolder::Kind::Other);
}

TEST_F(SafeFolderTest, MakesPrivateFilesAndFoldersAndReadsWithinBounds) {
    int error = 0;
    const SafeFolder root = SafeFolder::open(dir.path(), error);
    const SafeFolder made = root.sub("machine", true, error);
    ASSERT_TRUE(made.isopen());
    EXPECT_EQ(QFileInfo(path("machine")).permissions() & 0x0077, 0);
    EXPECT_EQ(made.createexclusive(".owner", "id\n", ".owner-id"), 0);
    EXPECT_EQ(made.createexclusive(".owner", "other\n", ".owner-other"), EEXIST);
    EXPECT_EQ(QDir(path("machine")).entryList(QDir::Files | QDir::Hidden), QStringList{".owner"})
        << "no scratch file left";
    FileHandle f = made.openappend("day.csv", error);
    ASSERT_TRUE(f.isopen());
    ASSERT_EQ(appendall(f.fd(), "0123456789"), 0);
    struct stat st;
    ASSERT_EQ(fstat(f.fd(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    FileHandle r = made.openread("day.csv", error);
    EXPECT_EQ(readtail(r.fd(), 4, error), "6789");
    QByteArray seen;
    bool truncated = false;
    EXPECT_EQ(readchunks(r.fd(), 7, 3, [&](QByteArrayView c) { seen += c; return true; }, truncated), 0);
    EXPECT_EQ(seen, "0123456");
    EXPECT_TRUE(truncated);
    EXPECT_EQ(read("machine/.owner"), "id\n");
}

} // namespace
