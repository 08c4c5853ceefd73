// zarn.ini, the system values, migration of the former product's files, and
// the exclusion test.
#include "core/datefmt.h"
#include "platform/profile.h"
#include "settings/settings.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

class Settings : public ZarnTest {
  protected:
    void SetUp() override {
        ZarnTest::SetUp();
        qputenv("ZARN_WINDIR", dir.path().toUtf8());
    }
    void TearDown() override {
        qunsetenv("ZARN_WINDIR");
        ZarnTest::TearDown();
    }
    void ini(const QByteArray& text) { writeall("zarn.ini", text); }
};

TEST_F(Settings, NoFileGivesTheDefaults) {
    readsystemsettings();
    loadsettings();
    EXPECT_EQ(logfilepath, windir + "/");
    EXPECT_EQ(mintime, 5);
    EXPECT_EQ(soundon, 1);
    EXPECT_EQ(expertmode, 1);
    EXPECT_EQ(sortorder, "O");
    EXPECT_EQ(maxrecords, 255);
    EXPECT_EQ(daystokeep, 0);
    EXPECT_EQ(newlogthistime, 1);
    EXPECT_FALSE(loadfromautosave);
    EXPECT_EQ(awayminutes, 5);
    EXPECT_EQ(presentprograms[1], "");
    EXPECT_FALSE(QFile::exists(path("zarn.ini")));
}

TEST_F(Settings, GarbageFileGivesTheDefaults) {
    ini(QByteArray("\x00\xff[[[=\n==\nmintime=7\n\xfe\xfe\n[config]\nsound=abc\n", 42));
    loadsettings();
    EXPECT_EQ(mintime, 5); // outside any section
    EXPECT_EQ(soundon, 0); // no leading digits
    EXPECT_EQ(maxrecords, 255);
}

TEST_F(Settings, ValuesAreReadAsWritten) {
    ini("[Database]\nLogFilePath=  /home/u/Logs  \nmintime=12abc\nmakebackup=1\n"
        "[config]\nsortorder=Longest\nmaxrecords=999\nsound=2\n"
        "[autosave]\ntempfile=/state/ZAR123456\n"
        "[exclusions]\nexclusion1=/bin/a\nexclusion2=\nexclusion3=/bin/c=x;y[z]#\n"
        "[Away]\nAwayMinutes=0\npresent4=/usr/bin/mpv\npresent9=/usr/bin/totem\n");
    loadsettings();
    EXPECT_EQ(logfilepath, "/home/u/Logs/"); // case kept, separator appended
    EXPECT_EQ(mintime, 12);
    EXPECT_EQ(makebackup, 1);
    EXPECT_EQ(sortorder, "L");
    EXPECT_EQ(maxrecords, 255);
    EXPECT_EQ(tempfilename, "/state/ZAR123456");
    EXPECT_TRUE(loadfromautosave);
    EXPECT_EQ(exclusions[1], "/bin/a");
    EXPECT_EQ(exclusions[2], "/bin/c=x;y[z]#"); // moved up
    EXPECT_EQ(exclusions[3], "");
    EXPECT_EQ(awayminutes, 0);
    EXPECT_EQ(presentprograms[1], "/usr/bin/mpv"); // moved up like the exclusions
    EXPECT_EQ(presentprograms[2], "/usr/bin/totem");
    EXPECT_EQ(presentprograms[3], "");
    soundeffect();
    EXPECT_TRUE(sound.played.isEmpty()); // 2 is not 1
}

TEST_F(Settings, LogDirectoryIsAlwaysAbsolute) {
    for (auto [value, expected] : {std::pair{"", windir + "/"},
                                   {"logs", windir + "/logs/"},
                                   {"  /var/zarn  ", QString("/var/zarn/")}}) {
        ini(QByteArray("[database]\nlogfilepath=") + value + "\n");
        loadsettings();
        EXPECT_EQ(logfilepath, expected) << value;
    }
}

TEST_F(Settings, MaxrecordsIsBroughtIntoRange) {
    // What limits nothing means the default, never a database of one entry.
    for (auto [text, value] : {std::pair{"", 255},
                               {"   ", 255},
                               {"abc", 255},
                               {"0", 255},
                               {"-0", 255},
                               {"-4", 255},
                               {"-99999", 255},
                               {"1", 1},
                               {" 7", 7},
                               {"12abc", 12},
                               {"255", 255},
                               {"256", 255},
                               {"99999", 255}}) {
        ini(QByteArray("[config]\nmaxrecords=") + text + "\n");
        loadsettings();
        EXPECT_EQ(maxrecords, value) << '"' << text << '"';
    }
}

TEST_F(Settings, NewLogIsDueWhenTheDaysHaveRunOut) {
    const int today = daynumber(clock.now().date());
    struct Case {
        int keep, ago, expected;
    } cases[] = {{3, 4, 1}, {3, 3, 0}, {0, 0, 1}, {1, 0, 0}};
    for (const Case& c : cases) {
        ini(QString("[database]\ndaystokeep=%1\n[autosave]\nnewlogfile=%2\n")
                .arg(c.keep)
                .arg(today - c.ago)
                .toUtf8());
        loadsettings();
        EXPECT_EQ(newlogthistime, c.expected) << c.keep << " " << c.ago;
    }
}

TEST_F(Settings, SaveWritesEveryKeyAndKeepsOtherLines) {
    ini("; my notes\n[other]\nkeep=me\n[exclusions]\nexclusion2=/old\n");
    loadsettings();
    exclusions[2] = " /with leading blank";
    presentprograms[10] = "/usr/bin/impressive";
    awayminutes = 12;
    mintime = 9;
    sortorder = "T";
    ASSERT_EQ(savesettings(), 0);
    const QByteArray text = readall("zarn.ini");
    EXPECT_TRUE(text.startsWith("; my notes\r\n[other]\r\nkeep=me\r\n"));
    EXPECT_TRUE(text.contains("Installed=-1"));
    EXPECT_TRUE(text.contains("exclusion1=/old\r\n"));
    EXPECT_EQ(text.count("exclusion2="), 1);
    resetstate();
    windir = dir.path();
    loadsettings();
    EXPECT_EQ(mintime, 9);
    EXPECT_EQ(sortorder, "T");
    EXPECT_EQ(exclusions[2], " /with leading blank");
    EXPECT_EQ(awayminutes, 12);
    EXPECT_EQ(presentprograms[1], "/usr/bin/impressive");
    EXPECT_EQ(QFile(path("zarn.ini")).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(Settings, SystemValues) {
    writeall("win.ini", "[intl]\nsShortDate=dd'/'MM'/'yy\nsTime=.\n");
    writeall("system.ini", "[boot]\nshell=progman.exe\n");
    readsystemsettings();
    EXPECT_EQ(windir, dir.path());
    EXPECT_EQ(shortdatefmt, "dd/MM/yy");
    EXPECT_EQ(timesep, ".");
    EXPECT_EQ(shellname, "progman.exe");
    EXPECT_TRUE(isexcluded("/opt/win/progman.exe"));
    EXPECT_FALSE(isexcluded("/opt/win/PROGMAN.EXE"));

    writeall("win.ini", "[intl]\n");
    writeall("system.ini", "[boot]\nshell=\n");
    readsystemsettings();
    EXPECT_EQ(shortdatefmt, "MM/dd/yy"); // from the C locale's %m/%d/%y
    EXPECT_EQ(shellname, "");
    EXPECT_FALSE(isexcluded("/usr/bin/anything"));
}

TEST_F(Settings, ExclusionTest) {
    shellname = "gnome-shell";
    exclusions[4] = "/usr/bin/Secret";
    struct Case {
        const char* path;
        bool excluded;
    } cases[] = {
        {"/usr/bin/gnome-shell", true}, {"/opt/PRINTMAN.EXE", true}, {"/usr/bin/Secret", true},
        {"/usr/bin/secret", false},     {"/usr/bin/Secret2", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isexcluded(c.path), c.excluded) << c.path;
}

TEST_F(Settings, MigrationMovesTheFormerFilesOnce) {
    QDir(dir.path()).mkdir("logs");
    writeall("veldmark.ini",
             ("[database]\nlogfilepath=" + path("logs") + "\nmintime=3\n").toUtf8());
    writeall("logs/veldmark.log", "old log");
    migratesettings();
    EXPECT_EQ(readall("logs/zarn.log"), "old log");
    EXPECT_FALSE(QFile::exists(path("veldmark.ini")));
    loadsettings();
    EXPECT_EQ(mintime, 3);

    // A file under the new name is never replaced.
    writeall("veldmark.ini", ("[database]\nlogfilepath=" + path("logs") + "\n").toUtf8());
    writeall("logs/veldmark.log", "older log");
    migratesettings();
    EXPECT_EQ(readall("logs/zarn.log"), "old log");
    EXPECT_EQ(readall("logs/veldmark.log"), "older log");
    EXPECT_TRUE(readall("zarn.ini").contains("mintime=3"));
}

TEST_F(Settings, ProfileReadLimitsAndIntegers) {
    ini("[a]\nlong=abcdefgh\nnum=  -12x\nbig=123456\n");
    Profile p(path("zarn.ini"));
    EXPECT_EQ(p.string("A", "LONG", "", 3), "abc");
    EXPECT_EQ(p.string("a", "missing", "def"), "def");
    EXPECT_EQ(p.integer("a", "num", 0), -12);
    EXPECT_EQ(p.integer("a", "big", 0), 32767);
    EXPECT_EQ(p.integer("a", "missing", 5), 5);
}

TEST_F(Settings, AWriteKeepsOtherBytesAndNeverReplacesAnUnreadableFile) {
    ini("; caf\xe9 in Latin-1\r\n[exclusions]\r\nexclusion1=/opt/caf\xe9\r\n");
    loadsettings();
    EXPECT_EQ(exclusions[1], QString::fromLatin1("/opt/caf\xe9"));
    ASSERT_EQ(writesetting("autosave", "tempfile", "/x"), 0);
    EXPECT_TRUE(readall("zarn.ini")
                    .startsWith("; caf\xe9 in Latin-1\r\n[exclusions]\r\n"
                                "exclusion1=/opt/caf\xe9\r\n"));

    // A zarn.ini that is there but cannot be read (a directory stands for it).
    QFile::remove(path("zarn.ini"));
    QDir(dir.path()).mkdir("zarn.ini");
    EXPECT_NE(writesetting("autosave", "tempfile", "/x"), 0);
    EXPECT_TRUE(QFileInfo(path("zarn.ini")).isDir());
}
