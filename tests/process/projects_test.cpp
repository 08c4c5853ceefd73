// The rules of projects.ini in the real program: a title a rule redacts is in
// no file the program writes, and a rule written by hand while it runs holds
// from the next ticks on.
#include "program.h"

#include "support/journalfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

struct ProjectsProgram : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(x.ok()); }
    XServer x;
    ProgramHome home;
    QTemporaryDir shareddir;
    QString local() const { return home.state() + "/journal"; }

    // In place, as an editor may write it: the watcher sees the file change.
    void writerules(const QByteArray& text) const {
        QFile f(shareddir.path() + "/projects.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QProcess* work(const QString& title) {
        QProcess* xterm = x.spawn("xterm", {"-T", title, "-e", "sleep", "300"});
        x.activate(x.waitwindow(title));
        return xterm;
    }
    bool worked(const QString& title) {
        return waitfor([&] { return journalseconds(journaldays(local()), title) >= 2; }, 15000);
    }
    // The files under folder that hold text.
    static QStringList holding(const QString& folder, const QByteArray& text) {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text)) out << f.fileName();
        }
        return out;
    }
};

} // namespace

TEST_F(ProjectsProgram, ARedactedTitleIsInNoFileAndARuleByHandHoldsWithoutARestart) {
    home.ini("[database]\nmintime=0\n[history]\nfolder=" + shareddir.path().toUtf8() + "\nhost=desk\n");
    writerules("[Private]\ntitle = *salary*\naction = redact\n");
    Program zarn(x, home.dir.path());
    ASSERT_TRUE(zarn.waitwindow());
    QProcess* secret = work("Salary 2027 secret");
    EXPECT_TRUE(worked("Private"));
    QProcess* tax = work("Tax 2027 note");
    EXPECT_TRUE(worked("Tax 2027 note"));
    writerules("[Private]\ntitle = *salary*\naction = redact\n[Taxes]\ntitle = tax*\naction = redact\n");
    EXPECT_TRUE(worked("Taxes"));
    zarn.signal(SIGTERM);
    EXPECT_EQ(zarn.waitexit(), 0);
    x.stop(tax);
    x.stop(secret);
    // The windir, the state and config directories, the log and error log
    // beside it, and the history folder.
    for (const QString& folder : {home.dir.path(), shareddir.path()})
        EXPECT_EQ(holding(folder, "Salary 2027"), QStringList()) << folder.toStdString();
    EXPECT_FALSE(holding(local(), "Private").isEmpty());
}
