// Autoload against real XDG autostart directories in the test's own folder.
#include "settings/autoload.h"
#include "settings/settings.h"
#include "support/fixture.h"
#include "support/scopedenv.h"
#include "support/xserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <optional>
#include <ostream>
#include <vector>

namespace {

// Body follows the header directly, so its keys belong to the [Desktop Entry] group and each of
// its lines brings its own newline.
QString entry(const QString& body) {
    return "[Desktop Entry]\nType=Application\nName=X\n" + body;
}

} // namespace

// Stands outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, in the scope of the enum itself. A failed comparison then names the state.
void PrintTo(AutoloadButton b, std::ostream* os) {
    *os << (b == AutoloadButton::Shown    ? "Shown"
            : b == AutoloadButton::Hidden ? "Hidden"
                                          : "Greyed");
}

// Points the autostart lookup at folders below the test's own: home for the user, then sys1 before
// sys2 for the system. Tests choose the running program through ownexe and compare what
// detectautoload and addautoload make of the files.
class AutoloadTest : public ZarnTest {
  protected:
    void SetUp() override {
        ZarnTest::SetUp();
        env.set("XDG_CONFIG_HOME", path("home"));
        env.set("XDG_CONFIG_DIRS", path("sys1") + ":" + path("sys2"));
        // The desktop the tests happen to run in must not decide OnlyShowIn and NotShowIn; a case
        // that needs a desktop sets one.
        env.unset("XDG_CURRENT_DESKTOP");
    }
    // Writes a file below the test's folder, creating its directories.
    void put(const QString& relative, const QString& text) {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        writeall(relative, text.toUtf8());
    }
    // Hidden names are listed too, so a temporary file with a leading dot would show up in the
    // comparison.
    QStringList names(const QString& relative) const {
        return QDir(path(relative))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // Names system.ini's shell the way start-up reads it.
    void shell(const QString& line) {
        // The file and ZARN_WINDIR must both be in place before the settings are read again. The
        // argument is the whole key line, such as shell=progman.exe.
        writeall("system.ini", ("[boot]\r\n" + line + "\r\n").toUtf8());
        env.set("ZARN_WINDIR", dir.path());
        readsystemsettings();
    }

    // GoogleTest makes a new fixture for each test, so the destructor of this member puts the
    // variables back after every one, a failed one included.
    ScopedEnv env;
};

// Hidden means that an entry already starts this program, Shown that the button still offers to
// add one. The table covers how Exec is matched, which directory wins for a file name, and the
// keys that keep an entry from starting.
TEST_F(AutoloadTest, DetectsOnlyEntriesTheDesktopWouldStartForThisProgram) {
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> files;
        AutoloadButton expected;
        // A case that leaves out desktop and exe gets these defaults. One that needs only exe
        // passes {} for desktop, which counts as no desktop.
        QString desktop = {};
        QString exe = "/opt/zarn/zarn";
    };
    const QString mine = "Exec=/opt/zarn/zarn\n";
    // Two cases worth tracing: ubuntu:GNOME names two desktops, and the second one meets
    // OnlyShowIn=KDE;GNOME; so the entry counts. In the quoted path %% stands for a single percent
    // sign, so 100%% leads to the folder 100%, and %U is a field code that takes no part in the
    // match.
    const std::vector<Case> cases = {
        {"no entries", {}, AutoloadButton::Shown},
        {"user entry", {{"home/autostart/zarn.desktop", entry(mine)}}, AutoloadButton::Hidden},
        {"quoted, with arguments",
         {{"home/autostart/tracker.desktop", entry("Exec=\"/opt/zarn/zarn\" --quiet\n")}},
         AutoloadButton::Hidden},
        {"blanks around the equals sign",
         {{"home/autostart/zarn.desktop", entry("Exec = /opt/zarn/zarn\n")}},
         AutoloadButton::Hidden},
        {"a longer path",
         {{"home/autostart/z.desktop", entry("Exec=/opt/zarn/zarn-old\n")}},
         AutoloadButton::Shown},
        {"a shorter path",
         {{"home/autostart/z.desktop", entry("Exec=/opt/zarn\n")}},
         AutoloadButton::Shown},
        {"another program runs it",
         {{"home/autostart/z.desktop", entry("Exec=/usr/bin/env /opt/zarn/zarn\n")}},
         AutoloadButton::Shown},
        {"unterminated quote",
         {{"home/autostart/z.desktop", entry("Exec=\"/opt/zarn/zarn\n")}},
         AutoloadButton::Shown},
        {"hidden",
         {{"home/autostart/zarn.desktop", entry(mine + "Hidden=true\n")}},
         AutoloadButton::Shown},
        {"system entry", {{"sys2/autostart/zarn.desktop", entry(mine)}}, AutoloadButton::Hidden},
        {"system entry hidden by the user's of the same name",
         {{"home/autostart/zarn.desktop", entry(mine + "Hidden=true\n")},
          {"sys1/autostart/zarn.desktop", entry(mine)}},
         AutoloadButton::Shown},
        {"the first system directory wins",
         {{"sys1/autostart/zarn.desktop", entry("Exec=/usr/bin/other\n")},
          {"sys2/autostart/zarn.desktop", entry(mine)}},
         AutoloadButton::Shown},
        {"other names do not hide it",
         {{"home/autostart/other.desktop", entry("Exec=/usr/bin/other\n")},
          {"sys1/autostart/zarn.desktop", entry(mine)}},
         AutoloadButton::Hidden},
        {"missing TryExec",
         {{"home/autostart/zarn.desktop", entry(mine + "TryExec=/nonexistent/zarn\n")}},
         AutoloadButton::Shown},
        {"present TryExec",
         {{"home/autostart/zarn.desktop", entry(mine + "TryExec=/bin/sh\n")}},
         AutoloadButton::Hidden},
        {"only in an action",
         {{"home/autostart/z.desktop",
           entry("Exec=/usr/bin/other\n") + "[Desktop Action a]\n" + mine}},
         AutoloadButton::Shown},
        {"not a desktop file", {{"home/autostart/zarn.txt", entry(mine)}}, AutoloadButton::Shown},
        {"only for another desktop",
         {{"home/autostart/zarn.desktop", entry(mine + "OnlyShowIn=KDE;\n")}},
         AutoloadButton::Shown,
         "GNOME"},
        {"only for this desktop",
         {{"home/autostart/zarn.desktop", entry(mine + "OnlyShowIn=KDE;GNOME;\n")}},
         AutoloadButton::Hidden,
         "ubuntu:GNOME"},
        {"not for this desktop",
         {{"home/autostart/zarn.desktop", entry(mine + "NotShowIn=GNOME;\n")}},
         AutoloadButton::Shown,
         "GNOME"},
        {"blank and percent quoted",
         {{"home/autostart/zarn.desktop", entry("Exec=\"/opt/my zarn/100%%/zarn\" %U\n")}},
         AutoloadButton::Hidden,
         {},
         "/opt/my zarn/100%/zarn"},
        {"blank unquoted",
         {{"home/autostart/zarn.desktop", entry("Exec=/opt/my zarn/zarn\n")}},
         AutoloadButton::Shown,
         {},
         "/opt/my zarn/zarn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Entries of the case before would take part in the lookup, so all three directories go
        // first.
        for (const char* d : {"home", "sys1", "sys2"})
            QDir(path(d)).removeRecursively();
        for (const auto& [file, text] : c.files)
            put(file, text);
        // Set or unset in every round, so that a desktop named by one case does not reach the
        // next.
        if (c.desktop.isEmpty())
            env.unset("XDG_CURRENT_DESKTOP");
        else
            env.set("XDG_CURRENT_DESKTOP", c.desktop);
        ownexe = c.exe;
        EXPECT_EQ(detectautoload(), c.expected);
    }
}

// An Exec without a slash is looked up along PATH, and the file found there is compared with the
// running program.
TEST_F(AutoloadTest, BareProgramNameCountsWhenPathFindsThisProgram) {
    put("bin/zarn", "#!/bin/sh\n");
    // A PATH search passes over files that may not be executed, so the script needs this bit to be
    // found.
    QFile::setPermissions(path("bin/zarn"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The folder named empty is never made: the search has to go past it to reach bin.
    env.set("PATH", path("empty") + ":" + path("bin"));
    put("home/autostart/zarn.desktop", entry("Exec=zarn\n"));
    ownexe = path("bin/zarn");
    EXPECT_EQ(detectautoload(), AutoloadButton::Hidden);
    // The entry and PATH stay as they were, but the name now leads to a program other than the
    // running one.
    ownexe = path("elsewhere/zarn");
    EXPECT_EQ(detectautoload(), AutoloadButton::Shown);
}

// A round trip for each path: not detected, written, compared as text, detected, and no longer
// detected once the running program's path is longer by -old.
TEST_F(AutoloadTest, WrittenEntryRunsExactlyThisProgram) {
    // The right side is the text in the file, which carries two layers of escaping. Inside quotes
    // Exec puts a backslash before a dollar sign, and the desktop file doubles that backslash; a
    // single backslash in the path therefore ends as four. A tab or newline needs only the file's
    // own \t or \n. A path with a percent sign is started through /bin/sh, which gets it as $0
    // with the sign doubled and replaces itself with that program.
    const std::vector<std::pair<QString, QString>> cases = {
        {"/opt/zarn/zarn", R"(Exec="/opt/zarn/zarn")"},
        {"/opt/my zarn/zarn", R"(Exec="/opt/my zarn/zarn")"},
        {"/opt/100%/zarn", R"(Exec=/bin/sh -c "exec \\"\\$0\\"" "/opt/100%%/zarn")"},
        {"/opt/say \"hi\"/zarn", R"(Exec="/opt/say \\"hi\\"/zarn")"},
        {"/opt/$HOME/zarn", R"(Exec="/opt/\\$HOME/zarn")"},
        {"/opt/back\\slash/zarn", R"(Exec="/opt/back\\\\slash/zarn")"},
        {"/opt/`id`;it's/zarn", R"(Exec="/opt/\\`id\\`;it's/zarn")"},
        {"/opt/tab\tline\nend/zarn", R"(Exec="/opt/tab\tline\nend/zarn")"},
    };
    for (const auto& [exe, line] : cases) {
        SCOPED_TRACE(exe.toStdString());
        // With the whole folder gone, addautoload also has to create the autostart directory anew.
        QDir(path("home")).removeRecursively();
        ownexe = exe;
        EXPECT_EQ(detectautoload(), AutoloadButton::Shown);
        ASSERT_TRUE(addautoload());
        EXPECT_EQ(readall("home/autostart/zarn.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Zarn\n" + line.toUtf8() + "\n");
        EXPECT_EQ(names("home/autostart"), QStringList{"zarn.desktop"});
        EXPECT_EQ(detectautoload(), AutoloadButton::Hidden);
        ownexe = exe + "-old";
        EXPECT_EQ(detectautoload(), AutoloadButton::Shown);
    }
}

// Two obstacles at different depths: first the autostart directory itself cannot be made, then the
// name of the entry is taken.
TEST_F(AutoloadTest, FailedWriteLeavesNothingBehind) {
    // Root ignores permission bits: a file where a directory belongs makes the write fail.
    put("home/autostart", "not a directory");
    EXPECT_FALSE(addautoload());
    EXPECT_EQ(names("home"), QStringList{"autostart"});
    EXPECT_EQ(readall("home/autostart"), "not a directory");

    QFile::remove(path("home/autostart"));
    // A directory under the entry's own name keeps a file from being put there. The listing below
    // would show a temporary file left beside it.
    QDir().mkpath(path("home/autostart/zarn.desktop"));
    EXPECT_FALSE(addautoload());
    EXPECT_EQ(names("home/autostart"), QStringList{"zarn.desktop"});
    // A directory with the name of an entry does not count as one.
    EXPECT_EQ(detectautoload(), AutoloadButton::Shown);
}

// The shell line decides where autoload is looked for. With progman.exe or NDW.EXE the autostart
// entries count, with backmenu.exe the load line of backmenu.ini, and any other shell in the table
// greys the button. A path before progman.exe makes it another shell too.
TEST_F(AutoloadTest, SystemIniShellChoosesTheWay) {
    struct Case {
        const char* shell;
        // No value means that there is no backmenu.ini at all; a null QString means that the file
        // exists and is empty.
        std::optional<QString> backmenu;
        bool userentry;
        AutoloadButton expected;
        bool adds;
    };
    // The capital Z differs from /opt/zarn/zarn in the load line below, and that case still
    // expects Hidden: the load line is matched without regard to case.
    const QString mine = entry("Exec=/opt/Zarn/zarn\n");
    const std::vector<Case> cases = {
        {"shell=progman.exe", std::nullopt, false, AutoloadButton::Shown, true},
        {"shell=progman.exe", std::nullopt, true, AutoloadButton::Hidden, true},
        {"shell=NDW.EXE", std::nullopt, false, AutoloadButton::Shown, true},
        {"shell=C:\\WINDOWS\\PROGMAN.EXE", std::nullopt, false, AutoloadButton::Greyed, false},
        {"shell=/usr/bin/progman.exe", std::nullopt, true, AutoloadButton::Greyed, false},
        {"shell=gnome-shell", std::nullopt, false, AutoloadButton::Greyed, false},
        {"shell=backmenu.exe", QString("[run]\r\nload=/opt/zarn/zarn -q\r\n"), false,
         AutoloadButton::Hidden, false},
        {"shell=BACKMENU.EXE", QString("[run]\r\nload=/usr/bin/other\r\n"), true,
         AutoloadButton::Shown, false},
        {"shell=backmenu.exe", QString(), false, AutoloadButton::Shown, false},
        {"shell=backmenu.exe", std::nullopt, false, AutoloadButton::Shown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shell) + (c.backmenu ? " with backmenu.ini" : ""));
        // Both places an earlier case may have filled are cleared, as either could answer for the
        // next one.
        QDir(path("home")).removeRecursively();
        QFile::remove(path("backmenu.ini"));
        if (c.backmenu) writeall("backmenu.ini", c.backmenu->toUtf8());
        if (c.userentry) put("home/autostart/zarn.desktop", mine);
        shell(c.shell);
        ownexe = "/opt/Zarn/zarn";
        EXPECT_EQ(detectautoload(), c.expected);
        // An entry that is already there is no failure: the second case detects one and still
        // expects true.
        EXPECT_EQ(addautoload(), c.adds);
        // Where nothing is added, nothing is written.
        if (!c.adds) {
            // The entry exists afterwards exactly if the case had put it there itself.
            EXPECT_EQ(QFile::exists(path("home/autostart/zarn.desktop")), c.userentry);
        }
    }
}

// The script at the program's path leaves a file named started beside itself, so the mark appears
// only if the written quoting led the launcher to this very path.
TEST_F(AutoloadTest, DesktopLauncherStartsTheWrittenEntry) {
    // GLib's launcher, as the desktop uses it at login, on paths that need quoting.
    if (QStandardPaths::findExecutable("gio").isEmpty()) GTEST_SKIP() << "no gio";
    // The second name holds blanks, quotes, backquotes, a dollar sign and a percent sign, so its
    // entry takes the way through /bin/sh.
    for (const QString& dirname : {QString("plain"), QString("my 100% $HOME \"x\" `id`")}) {
        SCOPED_TRACE(dirname.toStdString());
        QDir(path("home")).removeRecursively();
        QDir().mkpath(path(dirname));
        // The script finds its folder from $0, the path it was started by, and quotes it because
        // the folder's name may hold blanks.
        put(dirname + "/zarn", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
        QFile::setPermissions(path(dirname + "/zarn"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ownexe = path(dirname + "/zarn");
        ASSERT_TRUE(addautoload());
        EXPECT_EQ(detectautoload(), AutoloadButton::Hidden);
        QProcess gio;
        gio.start("gio", {"launch", path("home/autostart/zarn.desktop")});
        ASSERT_TRUE(gio.waitForFinished(10000));
        EXPECT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().constData();
        // The launcher may end before the program it started has run, so the mark is waited for.
        EXPECT_TRUE(waitfor([&] { return QFile::exists(path(dirname + "/started")); }, 5000));
    }
}
