// The log and what is kept beside it in $XDG_DATA_HOME/zarn: the one move
// out of the settings' folder, where earlier versions kept them, as the real
// program makes it at a start, cut short, refused, and not made at all.
#include "program.h"

#include "journal/journalformat.h"
#include "persistence/logfile.h"
#include "platform/profile.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <signal.h>
#include <sys/stat.h>

namespace {

const QByteArray entry =
    "\"20261222\",\"10:45\",\"/usr/bin/prog\",\"Kept task\",\"\",12,\"202612221045\"\r\n";
const QString note = "have moved from ";

// A user of the default places in a test's home: the settings in
// config/zarn, the data's new place in data/zarn.
struct XdgHome : ProgramHome {
    QString old() const { return dir.path() + "/config/zarn"; }
    QString fresh() const { return dir.path() + "/data/zarn"; }
    QStringList env() const { return {"ZARN_WINDIR=", "XDG_DATA_HOME=" + dir.path() + "/data"}; }
    void put(const QString& path, const QByteArray& data) const {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // What an earlier version left beside its settings, and a folder shared
    // with other machines that its history links to.
    void seed() const {
        const QString day = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
        put(old() + "/zarn.ini", "[database]\r\nlogfilepath=" + QFile::encodeName(old()) +
                                     "/\r\nmintime=0\r\ndaystokeep=30\r\n");
        put(old() + "/zarn.log", logheading + entry);
        put(old() + "/zarn.bak", logheading);
        put(old() + "/zarn.err", "20261222 10:45 001 an old failure\r\n");
        put(old() + "/zarn.log.unread-1", logheading + entry + entry);
        put(old() + "/archive/zarn-20261201-1000.log", logheading + entry);
        put(old() + "/history/elsewhere/" + day + ".csv",
            journalheading + day.toUtf8() +
                "T09:00:00+01:00,600,\"/usr/bin/elsewhere\",\"Far\",\"\",tick,1\r\n");
        put(shared() + "/other/" + day + ".csv", journalheading);
        ASSERT_TRUE(QFile::link("../../../shared", old() + "/history/shared"));
    }
    QString shared() const { return dir.path() + "/shared"; }
};

// Calls fn with every entry below a folder, a link not followed.
void walk(const QString& dir, const std::function<void(const QFileInfo&)>& fn) {
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        fn(it.nextFileInfo());
}

// Every entry below a folder, by its path there: a file's bytes, a link's target.
std::map<QString, QByteArray> tree(const QString& dir) {
    std::map<QString, QByteArray> out;
    walk(dir, [&](const QFileInfo& f) {
        const QString name = QDir(dir).relativeFilePath(f.filePath());
        if (f.isSymLink())
            out[name] = "-> " + QFile::encodeName(f.symLinkTarget());
        else if (f.isFile())
            out[name] = XdgHome().read(f.filePath());
    });
    return out;
}

// The data alone: the tree without the settings, the lock and the error log.
std::map<QString, QByteArray> data(const QString& dir) {
    std::map<QString, QByteArray> out = tree(dir);
    for (const char* name : {"zarn.ini", "zarn.lock", "zarn.err"})
        out.erase(name);
    return out;
}

// Modes that are not the user's alone: files 0600, folders 0700.
QStringList opened(const QString& dir) {
    QStringList out;
    walk(dir, [&](const QFileInfo& f) {
        struct stat st;
        if (::lstat(QFile::encodeName(f.filePath()).constData(), &st) == 0 && !S_ISLNK(st.st_mode) &&
            (st.st_mode & 07777) != (S_ISDIR(st.st_mode) ? 0700u : 0600u))
            out << f.filePath();
    });
    return out;
}

// zarn --report over yesterday, by program, without a display.
std::string report(const XdgHome& home) {
    QProcessEnvironment env =
        homeenvironment(QProcessEnvironment::systemEnvironment(), home.dir.path());
    for (const QString& e : home.env())
        env.insert(e.section('=', 0, 0), e.section('=', 1));
    env.remove("DISPLAY");
    const QString day = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(ZARN_BINARY, {"--report", "--from", day, "--to", day, "--by", "program"});
    p.waitForFinished(20000);
    return p.readAllStandardOutput().toStdString();
}

// A report as it reads once the history has moved: its folder is named in it.
std::string moved(const std::string& report, const XdgHome& home) {
    return QString::fromStdString(report).replace(home.old(), home.fresh()).toStdString();
}

class DataPlaceTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(x.ok()); }
    // A start and a quit; what it said.
    QByteArray startandquit(const XdgHome& h, const QStringList& env) {
        Program zarn(x, h.dir.path(), 60000, env);
        EXPECT_TRUE(zarn.waitwindow());
        zarn.signal(SIGTERM);
        EXPECT_EQ(zarn.waitexit(), 0);
        return zarn.errors();
    }
    // The move made: every byte where it was, in the new place alone, the
    // user's alone, and told once.
    void expectmoved(const XdgHome& h, const std::map<QString, QByteArray>& before) {
        EXPECT_EQ(data(h.fresh()), before);
        EXPECT_EQ(h.read(h.fresh() + "/zarn.err").count(note.toUtf8()), 1);
        EXPECT_TRUE(h.read(h.fresh() + "/zarn.err").startsWith("20261222 10:45 001 an old failure"));
        EXPECT_EQ(opened(h.fresh()), QStringList());
        EXPECT_EQ(QDir(h.old()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList({"zarn.ini", "zarn.lock"}));
    }
    XServer x;
};

} // namespace

TEST_F(DataPlaceTest, AFirstStartMovesTheOldPlaceAndSaysSoOnce) {
    XdgHome h;
    h.seed();
    const std::map<QString, QByteArray> before = data(h.old()), shared = tree(h.shared());
    const std::string reported = report(h);
    ASSERT_NE(reported.find("/usr/bin/elsewhere"), std::string::npos);
    {
        Program zarn(x, h.dir.path(), 60000, h.env());
        ASSERT_TRUE(zarn.waitwindow());
        // Before the quit's save: as it was copied.
        expectmoved(h, before);
        EXPECT_TRUE(zarn.errors().contains(
            QString("zarn: Your log, its backup, error log, archive and history " + note + h.old() +
                    "/ to " + h.fresh() + "/")
                .toUtf8()));
        zarn.signal(SIGTERM);
        ASSERT_EQ(zarn.waitexit(), 0);
    }
    // The shared folder is linked to from the new place, never copied nor emptied.
    EXPECT_EQ(tree(h.fresh())["history/shared"], "-> " + QFile::encodeName(h.shared()));
    EXPECT_EQ(tree(h.shared()), shared);
    EXPECT_EQ(report(h), moved(reported, h));
    EXPECT_EQ(profilestring(h.old() + "/zarn.ini", "database", "logfilepath", ""), h.fresh() + "/");
    EXPECT_FALSE(startandquit(h, h.env()).contains(note.toUtf8()));
    EXPECT_EQ(h.read(h.fresh() + "/zarn.err").count(note.toUtf8()), 1);
    EXPECT_TRUE(h.read(h.fresh() + "/zarn.log").contains("Kept task"));
}

// Killed amid the copy, and once the copy is whole before an original is
// removed: the old place stays whole and in use until the next start ends the move.
TEST_F(DataPlaceTest, AMoveCutShortLosesNothingAndTheNextStartEndsIt) {
    for (const char* stop : {"3", "whole"}) {
        SCOPED_TRACE(stop);
        XdgHome h;
        h.seed();
        const std::map<QString, QByteArray> before = data(h.old());
        const std::string reported = report(h);
        {
            Program zarn(x, h.dir.path(), 60000,
                         h.env() + QStringList{seams, QString("ZARN_STOP_IN_MOVE=") + stop});
            ASSERT_TRUE(waitfor([&] { return stopped(zarn.pid()); }, 20000));
            EXPECT_EQ(report(h), std::string(stop) == "whole" ? moved(reported, h) : reported);
            zarn.signal(SIGKILL);
            zarn.waitexit();
        }
        EXPECT_EQ(data(h.old()), before);
        {
            Program zarn(x, h.dir.path(), 60000, h.env());
            ASSERT_TRUE(zarn.waitwindow());
            expectmoved(h, before);
            EXPECT_TRUE(zarn.errors().contains(note.toUtf8()));
            zarn.signal(SIGTERM);
            ASSERT_EQ(zarn.waitexit(), 0);
        }
        EXPECT_EQ(report(h), moved(reported, h));
    }
}

TEST_F(DataPlaceTest, AMoveThatCannotBeMadeKeepsTheOldPlaceAndIsTriedAgain) {
    XdgHome h;
    h.seed();
    const std::map<QString, QByteArray> before = data(h.old());
    ASSERT_TRUE(QDir().mkpath(h.dir.path() + "/data"));
    ReadOnly full(h.dir.path() + "/data");
    ASSERT_TRUE(full.ok());
    EXPECT_FALSE(startandquit(h, h.env()).contains(note.toUtf8()));
    EXPECT_EQ(data(h.old()).size(), before.size());
    EXPECT_TRUE(h.read(h.old() + "/zarn.log").contains("Kept task"));
    EXPECT_TRUE(h.read(h.old() + "/zarn.err")
                    .contains("The log stays in " + QFile::encodeName(h.old()) +
                              "/: it could not be moved to " + QFile::encodeName(h.fresh()) + "/"));
    EXPECT_FALSE(QFileInfo::exists(h.fresh()));
    full.end();
    EXPECT_TRUE(startandquit(h, h.env()).contains(note.toUtf8()));
    EXPECT_TRUE(h.read(h.fresh() + "/zarn.log").contains("Kept task"));
    EXPECT_FALSE(QFileInfo::exists(h.old() + "/zarn.log"));
}

// A place of the user's own, ZARN_WINDIR, and a first start with no log
// anywhere: where a recorded task is saved.
TEST_F(DataPlaceTest, ALogDirectoryOfTheUsersOwnOrZarnWindirIsWhereTheLogGoes) {
    const struct {
        const char* name;
        bool windir;     // ZARN_WINDIR set, as every other test has it
        QString own;     // logfilepath below the home, empty for none
        QString logdir;  // below the home
    } cases[] = {
        {"own place", false, "mine", "mine"},
        {"ZARN_WINDIR", true, "", "win"},
        {"a first start", false, "", "data/zarn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XdgHome h;
        const QString settings = c.windir ? h.windir() : h.old();
        const QString logdir = h.dir.path() + "/" + c.logdir + "/";
        const QByteArray own = c.own.isEmpty() ? "" : "logfilepath=" + QFile::encodeName(logdir) + "\r\n";
        h.put(settings + "/zarn.ini", "[database]\r\nmintime=0\r\n" + own);
        if (!c.own.isEmpty()) QDir().mkpath(logdir);
        const QString data = "XDG_DATA_HOME=" + h.dir.path() + "/data";
        {
            Program zarn(x, h.dir.path(), 200, c.windir ? QStringList{data} : h.env());
            ASSERT_TRUE(zarn.waitwindow());
            x.spawn("xterm", {"-T", "Recorded", "-e", "sleep", "300"});
            x.activate(x.waitwindow("Recorded"));
            QThread::msleep(1500);
            zarn.signal(SIGTERM);
            ASSERT_EQ(zarn.waitexit(), 0);
            EXPECT_FALSE(zarn.errors().contains(note.toUtf8()));
        }
        EXPECT_TRUE(h.read(logdir + "zarn.log").contains("\"Recorded\""));
        EXPECT_EQ(opened(logdir), QStringList());
        EXPECT_EQ(profilestring(settings + "/zarn.ini", "database", "logfilepath", ""), QString(own.isEmpty() ? "" : logdir));
        if (c.logdir != "data/zarn") {
            EXPECT_TRUE(tree(h.dir.path() + "/data").empty());
        }
    }
}
