// The solver finds level 3's committed route again, byte for byte, and refuses what it cannot
// solve with one line.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/file_text.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"

namespace {

// Runs the solver as a separate program in a scratch folder and judges it by exit status, output
// and the route file it writes. One test compares a found route with the committed one, the other
// feeds it arguments it must refuse.
TEST(SolverTest, FindsTheCommittedRouteOfLevelThree) {
    const ScratchFolder scratch("solve");
    ASSERT_FALSE(scratch.path.empty());
    const ProgramRun run = RunIn(scratch.path, SOLVE_PROGRAM, "3 route.replay");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("level 3: 499 ticks to the goal"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("lower bound: 499 ticks"), std::string::npos) << run.out;
    const std::string committed = FileText(ROUTES "/clear-level-3.replay");
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(FileText(scratch.path + "/route.replay") == committed);
}

TEST(SolverTest, BadArgumentsAreOneLineAndWriteNothing) {
    const ScratchFolder scratch("solve");
    ASSERT_FALSE(scratch.path.empty());
    for (const char* arguments : {"4 route.replay", "0 route.replay", "one route.replay", "3"}) {
        // Two levels out of range, one that is not a number, and a missing output path.
        const ProgramRun run = RunIn(scratch.path, SOLVE_PROGRAM, arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.err.rfind("solve: ", 0), 0u) << arguments << ": " << run.err;
        // The first newline must be the last character, so there is exactly one line. Empty output
        // would pass here, since both sides wrap to npos, but the prefix check above catches it.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << arguments << ": " << run.err;
        EXPECT_TRUE(FileText(scratch.path + "/route.replay").empty()) << arguments;
    }
    // These arguments are well formed but the output folder does not exist, hence status 1 instead
    // of 2.
    const ProgramRun run = RunIn(scratch.path, SOLVE_PROGRAM, "3 missing/route.replay");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("solve: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << "fails before it searches";
}

}  // namespace
