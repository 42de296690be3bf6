// --verify through the real program: replays whose runs are known give their result lines, and
// a run without pictures traces exactly as one with them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"

namespace {

// Runs the built program as a process of its own, in a scratch folder made for the test, and
// judges it by its exit status, output and trace file. Known replays are compared with result
// lines put together from a table and the file's digest. The replays found under TESTS_DIR are
// each run twice, painted and unpainted, and their traces compared. Trace names are relative, so
// both land in the scratch folder, which must exist before the program is started.
struct KnownRun {
    const char* name;
    const char* replay;  // from tests/
    // The lines --verify prints, each ending in "sha256":" and the file's digest to follow.
    std::vector<std::string> results;
};

// Leaves the JSON string and object open: the test adds the digest, the closing quote and the
// brace. No row expects a run to count as live.
std::string Result(const std::string& head) {
    return "{" + head + ",\"live\":false,\"sha256\":\"";
}

// Results stand in the order the runs were played, one line for each. An empty list still expects
// a successful exit, with nothing printed.
const KnownRun KNOWN_RUNS[] = {
    {"RouteOfLevel1",
     "../resources/routes/clear-level-1.replay",
     {Result(R"("level":1,"outcome":"clear","ticks":1497,"clock_left":4000,"fresh":true)")}},
    {"RouteOfLevel2",
     "../resources/routes/clear-level-2.replay",
     {Result(R"("level":2,"outcome":"clear","ticks":998,"clock_left":3700,"fresh":true)")}},
    {"RouteOfLevel3",
     "../resources/routes/clear-level-3.replay",
     {Result(R"("level":3,"outcome":"clear","ticks":499,"clock_left":3400,"fresh":true)")}},
    {"CrashIntoABlockRow",
     "records/replays/crash-into-row.replay",
     {Result(R"("level":1,"outcome":"crash","ticks":145,"clock_left":4000,"fresh":true)")}},
    {"CrashIntoTheWall",
     "game/examples/crash-left-wall.replay",
     {Result(R"("level":3,"outcome":"crash","ticks":4,"clock_left":3400,"fresh":true)")}},
    // The clear keeps the counter, so the next run starts at the course's end and is not fresh.
    {"ClearThenTimeOutOnTheClearedCourse",
     "records/replays/clear-then-time-out.replay",
     {Result(R"("level":1,"outcome":"clear","ticks":1497,"clock_left":4000,"fresh":true)"),
      Result(R"("level":1,"outcome":"timeout","ticks":1005,"clock_left":0,"fresh":false)")}},
    {"ResetMidRun",
     "app/replays/levels-and-reset.replay",
     {Result(R"("level":2,"outcome":"reset","ticks":5,"clock_left":3700,"fresh":true)")}},
    // The run started before the level's repaint, so it kept level 1's budget.
    {"QuitMidRun",
     "records/replays/quit-mid-run.replay",
     {Result(R"("level":2,"outcome":"quit","ticks":30,"clock_left":4000,"fresh":true)")}},
    {"ReplayEndsMidRun",
     "game/examples/start-and-climb.replay",
     {Result(R"("level":1,"outcome":"unfinished","ticks":60,"clock_left":4000,"fresh":true)")}},
    {"NoRunAtAll", "app/replays/unknown-command.replay", {}},
};

void PrintTo(const KnownRun& run, std::ostream* out) {
    *out << run.name;
}

class KnownRunTest : public testing::TestWithParam<KnownRun> {};

TEST_P(KnownRunTest, VerifyPrintsEachRunsResult) {
    const ScratchFolder scratch("verify");
    ASSERT_FALSE(scratch.path.empty());
    // Named from TESTS_DIR because the program runs in the scratch folder, not among the tests.
    const std::string replay = std::string(TESTS_DIR) + "/" + GetParam().replay;
    // The digest from the system's own tool, not from ours.
    const ProgramRun digest = RunIn(scratch.path, "sha256sum", "'" + replay + "'");
    ASSERT_EQ(digest.status, 0) << digest.err;
    std::string expected;
    // sha256sum prints 64 hex digits and then the file's name, so only the digits are taken. The
    // digest is the file's and not the run's: a replay of two runs has the same one on both lines.
    for (const std::string& line : GetParam().results)
        expected += line + digest.out.substr(0, 64) + "\"}\n";
    const ProgramRun run = RunIn(scratch.path, VELKOR2_PROGRAM, "--verify '" + replay + "'");
    // Success means that the replay could be played, not that the run was won: crashes and
    // time-outs exit with 0 too.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Replays, KnownRunTest, testing::ValuesIn(KNOWN_RUNS),
                         [](const testing::TestParamInfo<KnownRun>& info) {
                             return std::string(info.param.name);
                         });

TEST(VerifyTest, AReplayThatDoesNotParseIsRefusedWithNothingPrinted) {
    const ScratchFolder scratch("verify-bad");
    ASSERT_FALSE(scratch.path.empty());
    const std::string replay = std::string(TESTS_DIR) + "/app/replays/bad-event.replay";
    const ProgramRun run = RunIn(scratch.path, VELKOR2_PROGRAM, "--verify '" + replay + "'");
    EXPECT_EQ(run.status, 2);
    // Standard output stays empty, so a reader of result lines never takes an error for one; the
    // reason goes to standard error, with the path as it was given and the line number.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, replay + ":3: unknown event \"jump\"\n");
}

// Lists the replays by walking the folder, so a new one under TESTS_DIR becomes a case without
// being named here. Paths are relative to it, which keeps the test names the same wherever the
// sources lie.
std::vector<std::string> TrackedReplays() {
    std::vector<std::string> replays;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TESTS_DIR)) {
        if (entry.path().extension() == ".replay")
            replays.push_back(entry.path().lexically_relative(TESTS_DIR).string());
    }
    // The directory walk gives no fixed order; sorting keeps the cases in the same order from run
    // to run.
    std::sort(replays.begin(), replays.end());
    return replays;
}

class UnseenPaintTest : public testing::TestWithParam<std::string> {};

TEST_P(UnseenPaintTest, TracesAsAPaintedRunDoes) {
    const ScratchFolder scratch("unseen-paint");
    ASSERT_FALSE(scratch.path.empty());
    const std::string replay = std::string(TESTS_DIR) + "/" + GetParam();
    const ProgramRun painted = RunIn(scratch.path, VELKOR2_PROGRAM,
                                     "--headless --replay '" + replay + "' --trace painted.jsonl");
    const ProgramRun unseen =
        RunIn(scratch.path, VELKOR2_PROGRAM, "--verify '" + replay + "' --trace unseen.jsonl");
    // Compared before the early return, so a replay refused by one way of running and accepted by
    // the other is a failure.
    ASSERT_EQ(painted.status, unseen.status) << unseen.err;
    // A replay that does not parse traces nothing either way.
    if (painted.status != 0) return;
    const std::string trace = FileText(scratch.path + "/painted.jsonl");
    // Two empty traces would be equal and prove nothing.
    EXPECT_FALSE(trace.empty());
    // A plain comparison: EXPECT_EQ would print both traces in full on a failure.
    EXPECT_TRUE(trace == FileText(scratch.path + "/unseen.jsonl"));
}

INSTANTIATE_TEST_SUITE_P(EveryTrackedReplay, UnseenPaintTest, testing::ValuesIn(TrackedReplays()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // GoogleTest allows only letters, digits and underscores in a name,
                             // so "app/replays/bad-event.replay" becomes
                             // "app_replays_bad_event_replay". Names must also be unique: two
                             // paths that differ only in punctuation would clash.
                             std::string name;
                             for (char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
