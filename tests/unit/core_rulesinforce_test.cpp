// The rules in force on the tick: a redacted task's titles never reach an
// entry or the bus, an ignored one earns nothing, a task is given its
// project, and a change of the file is picked up while the program runs.
#include "core/rulesinforce.h"
#include "projects/rulesfile.h"
#include "core/sampling.h"
#include "core/trackerstatus.h"
#include "persistence/history.h"
#include "projects/projectrules.h"
#include "support/fixture.h"

#include <QDir>
#include <QSaveFile>
#include <QTest>

namespace {

const QByteArray rules = "[Private]\ntitle = *salary*\naction = redact\n"
                         "[Hidden]\nprogram = */vault\naction = ignore\n"
                         "[Hidden]\nchild = re:^bank\naction = ignore\n"
                         "[Zarn work]\nprogram = */xterm\n";

class RulesInForceTest : public ZarnTest {
  protected:
    // The entries' titles, "title|child" each.
    QStringList entries() const {
        QStringList out;
        for (int k = 1; k <= lastused; ++k) out << tasks[k].tasktitle + "|" + tasks[k].taskchild;
        return out;
    }
    void writerules(const QByteArray& text) {
        ASSERT_TRUE(QDir().mkpath(historyfolder()));
        QSaveFile f(historyfolder() + "projects.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        ASSERT_TRUE(f.commit());
    }
};

} // namespace

TEST_F(RulesInForceTest, TheTickRedactsIgnoresAndGivesProjects) {
    setrules(rules);
    struct Case {
        QString title, exe, dialog;
        QString entry;   // the entry credited, "title|child"; empty: none
        QString project; // on the bus
    } cases[] = {
        {"Salary 2027 secret", "/usr/bin/xterm", "", "Private|[redacted]", "Private"},
        // A dialog's child title is redacted with its owner's.
        {"Salary review", "/usr/bin/editor", "Save As", "Private|[redacted]", "Private"},
        {"Passwords", "/opt/vault", "", "", ""},
        {"Browser", "/usr/bin/browser", "Bank statement", "", ""},
        {"make build", "/usr/bin/xterm", "", "make build|", "Zarn work"},
        {"Notes", "/usr/bin/editor", "", "Notes|", uncategorised},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const QStringList before = entries();
        windows.set(c.title, c.exe, c.dialog);
        takesample();
        const TrackerStatus s = trackerstatus();
        EXPECT_EQ(s.project, c.project);
        if (c.entry.isEmpty()) {
            EXPECT_EQ(entries(), before);
            EXPECT_EQ(s.maintitle, "");
        } else {
            EXPECT_TRUE(entries().contains(c.entry)) << entries().join(", ").toStdString();
            EXPECT_EQ(s.maintitle + "|" + s.childtitle, c.entry);
        }
    }
    // Two redacted tasks are one entry; neither's titles are anywhere.
    EXPECT_EQ(entries().filter("[redacted]").size(), 1);
    EXPECT_TRUE(entries().filter("alary").isEmpty());
}

TEST_F(RulesInForceTest, AChangeOfTheFileIsPickedUpAndTheCopyHoldsWithoutTheFolder) {
    writerules("[Zarn work]\nprogram = */xterm\n");
    startrules();
    windows.set("Salary 2027 secret", "/usr/bin/xterm");
    takesample();
    EXPECT_EQ(trackerstatus().project, "Zarn work");
    EXPECT_EQ(trackerstatus().maintitle, "Salary 2027 secret");
    // By hand, while the program runs: the next ticks are redacted.
    writerules(rules);
    EXPECT_TRUE(QTest::qWaitFor([] { takesample(); return trackerstatus().maintitle == "Private"; }));
    EXPECT_EQ(trackerstatus().childtitle, QString::fromLatin1(redactedmark));
    // A folder out of reach: the copy in the state directory still redacts.
    resetrules();
    historyfoldersetting = path("away");
    startrules();
    takesample();
    EXPECT_EQ(trackerstatus().maintitle, "Private");
}
