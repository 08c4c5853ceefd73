// The program an app id's desktop entry starts, from real XDG data folders
// and a real PATH in the test's own folder.
#include "platform/desktopentry.h"
#include "support/fixture.h"
#include "support/scopedenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>

class DesktopEntryTest : public ZarnTest {
  protected:
    void SetUp() override {
        ZarnTest::SetUp();
        env.set("XDG_DATA_HOME", path("home"));
        env.set("XDG_DATA_DIRS", path("sys1") + ":relative/ignored:" + path("sys2"));
        env.set("PATH", path("bin") + ":/usr/bin:/bin");
        // bin/tool is a link to the program file, as /usr/bin names often are.
        QDir().mkpath(path("real"));
        QDir().mkpath(path("bin"));
        writeall("real/tool", "#!/bin/sh\n");
        QFile(path("real/tool")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(QFile::link(path("real/tool"), path("bin/tool")));
    }
    void put(const QString& relative, const QString& text) {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        writeall(relative, text.toUtf8());
    }
    ScopedEnv env;
};

TEST_F(DesktopEntryTest, TheFirstEntryOfTheIdNamesItsProgramAsTheProcessWouldReadBack) {
    const auto entry = [](const QString& body) {
        return "[Desktop Entry]\nType=Application\nName=X\n" + body;
    };
    struct Case {
        const char* what;
        QString id;
        std::vector<std::pair<QString, QString>> files;
        QString program; // relative to the test's folder; empty for none
    };
    const std::vector<Case> cases = {
        {"a bare name on PATH, a link followed",
         "org.example.Tool",
         {{"home/applications/org.example.Tool.desktop", entry("Exec=tool --new-window %U\n")}},
         "real/tool"},
        {"quoted",
         "quoted",
         {{"sys1/applications/quoted.desktop", entry("Exec=\"tool\" \"a b\"\n")}},
         "real/tool"},
        {"an absolute path",
         "absolute",
         {{"sys2/applications/absolute.desktop", entry("Exec=" + path("bin/tool") + "\n")}},
         "real/tool"},
        {"the user's entry before the system's",
         "both",
         {{"home/applications/both.desktop", entry("Exec=tool\n")},
          {"sys1/applications/both.desktop", entry("Exec=/usr/bin/other\n")}},
         "real/tool"},
        {"the first system folder before the second",
         "systems",
         {{"sys1/applications/systems.desktop", entry("Exec=tool\n")},
          {"sys2/applications/systems.desktop", entry("Exec=/usr/bin/other\n")}},
         "real/tool"},
        {"only in the last folder",
         "last",
         {{"sys2/applications/last.desktop", entry("Exec=tool\n")}},
         "real/tool"},
        {"hidden by the user, the system's not taken",
         "hidden",
         {{"home/applications/hidden.desktop", entry("Exec=tool\nHidden=true\n")},
          {"sys1/applications/hidden.desktop", entry("Exec=tool\n")}},
         {}},
        {"a program not there",
         "missing",
         {{"home/applications/missing.desktop", entry("Exec=nosuchprogram\n")}},
         {}},
        {"no Exec", "noexec", {{"home/applications/noexec.desktop", entry("")}}, {}},
        {"Exec only in an action",
         "action",
         {{"home/applications/action.desktop", entry("") + "[Desktop Action new]\nExec=tool\n"}},
         {}},
        {"a field code for the program",
         "fieldcode",
         {{"home/applications/fieldcode.desktop", entry("Exec=%U\n")}},
         {}},
        {"another id's entry",
         "absent",
         {{"home/applications/present.desktop", entry("Exec=tool\n")}},
         {}},
        {"an id that is a path",
         "../real/escape",
         {{"home/real/escape.desktop", entry("Exec=tool\n")}},
         {}},
        {"no id", "", {{"home/applications/.desktop", entry("Exec=tool\n")}}, {}},
    };
    for (const Case& c : cases) {
        for (const auto& [file, text] : c.files)
            put(file, text);
        const QString expected =
            c.program.isEmpty() ? QString() : QFileInfo(path(c.program)).canonicalFilePath();
        EXPECT_EQ(desktopentryprogram(c.id), expected) << c.what;
        for (const auto& [file, text] : c.files)
            QFile::remove(path(file));
    }
}
