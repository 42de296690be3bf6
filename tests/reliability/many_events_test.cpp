// Memory while playing is bounded by the stored replay, not by how many of its events fall due
// at one tick: the queue takes them from the replay as the loop takes them.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"

namespace {

TEST(ManyEventsAtOneTick, PlayInTheMemoryOfTheReplayAlone) {
#ifdef VELKOR2_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under ulimit -v";
#else
    ScratchFolder scratch("many-events");
    // 4,000,000 events (48 MB as read, 12 bytes each held) in 360 MB of address space, of which
    // the libraries map some 220 MB: a queue holding every due event (40 bytes each, 160 MB)
    // does not fit.
    const ProgramRun run = RunIn(
        scratch.path, "/bin/bash",
        "-c \"ulimit -v 360000; (printf 'velkor2-replay 1\\n0 keydown 0x0D\\n'; yes '0 "
        "command 0' | head -n 4000000) | '" VELKOR2_PROGRAM "' --headless --replay /dev/stdin\"");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
#endif
}

}  // namespace
