// Each test case starts from the program's start-up state, whatever the last
// one left behind.
#include "core/busy.h"
#include "core/taskdb.h"
#include "persistence/save.h"
#include "platform/fileio.h"
#include "platform/runfile.h"
#include "support/fixture.h"

class State : public ZarnTest {};

TEST_F(State, ResetLeavesNothingOfTheLastCase) {
    agekeyfailure = [](int) { return 14; };
    betweenwrites = [] {};
    deferredquit = [] {};
    newautosavefile(); // locks this run's run file
    const QString run = runfilename(tempfilename);
    ASSERT_EQ(runstate(run), RunState::Running);
    QByteArray data;
    ASSERT_NE(readfile(path("missing"), data), 0);
    resetstate();
    EXPECT_EQ(agekeyfailure, nullptr);
    EXPECT_FALSE(betweenwrites);
    EXPECT_FALSE(deferredquit);
    EXPECT_TRUE(ownexe.isEmpty());
    EXPECT_EQ(runstate(run), RunState::Over) << "its run is over: the next case is a new start";
    EXPECT_EQ(lastfilefailure().number, 0);
    EXPECT_TRUE(lastfilefailure().path.isEmpty());
}
