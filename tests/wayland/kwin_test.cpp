// The KWin source in a headless KWin session: Zarn's script goes with the
// program, and is loaded again when KWin drops it mid-run; a program that
// holds Zarn's name hears nothing of it.
#include "wayland/sessiontest.h"

namespace {

class KWinTest : public SessionTest {
  protected:
    KWinTest() : SessionTest("kwin") {}
    void SetUp() override { startwithclient(); }
    bool scriptloaded() {
        return session.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.isScriptLoaded",
                            {"zarn-window"}) == "(true,)";
    }
};

} // namespace

TEST_F(KWinTest, LoadsItsScriptAgainWhenKWinDropsItAndUnloadsItAtTheEnd) {
    SessionZarn zarn(session, "kwin", session.scratch() + "/win");
    ASSERT_TRUE(credit(zarn, "Alpha one"));
    ASSERT_TRUE(scriptloaded());
    // A look at the source leaves the program's script loaded.
    session.run(session.scratch() + "/zarn", {"--version"});
    ASSERT_TRUE(scriptloaded());
    ASSERT_EQ(session.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.unloadScript",
                           {"zarn-window"}),
              "(true,)");
    ASSERT_FALSE(scriptloaded());
    // KWin says nothing of it: the program finds out within its check interval.
    ASSERT_TRUE(waitfor([&] { return scriptloaded(); }, 30000));
    ASSERT_TRUE(credit(zarn, "Beta two"));
    const QByteArray log = zarn.quit();
    EXPECT_TRUE(log.contains("\"Beta two\",\"\","));
    EXPECT_FALSE(scriptloaded());
}

TEST_F(KWinTest, SaysWhatAProgramHoldingZarnsNameCostsAndReportsNothingToIt) {
    session.spawn("xterm", {"-T", "Xterm work", "-e", "sleep", "300"});
    nameheldbeforestart("kwin");
}
