// The real-time check on small recordings: each row a run from tick 10 to tick 200 at 60 ticks
// a second, with input whose times fit, or do not.
#include <gtest/gtest.h>

#include <string>

#include "records/live_check.h"

namespace {

struct Timing {
    const char* name;
    const char* notes_and_events;  // after the header
    bool live;
};

void PrintTo(const Timing& timing, std::ostream* out) {
    *out << timing.name;
}

const Timing TIMINGS[] = {
    {"InRealTime",
     "# speed 60\n# live 10 0\n10 keydown 13\n# live 70 1000\n70 keydown 38\n"
     "# live 130 2010\n130 keyup 38\n",
     true},
    // A late loop catches up in a burst: input a little early on the ticks' real time.
    {"ALittleAheadAfterACatchUp",
     "# speed 60\n# live 10 0\n10 keydown 13\n# live 70 800\n"
     "70 keydown 38\n",
     true},
    {"NoTimesAsAToolWritesIt", "# speed 60\n10 keydown 13\n70 keydown 38\n", false},
    {"UnpacedSaysNoSpeed", "# live 10 0\n10 keydown 13\n# live 70 1000\n70 keydown 38\n", false},
    {"TooFast", "# speed 60\n# live 10 0\n10 keydown 13\n# live 130 1000\n130 keydown 38\n", false},
    // Played slowly: frame by frame, or paused between inputs.
    {"TooSlowBetweenTwoInputs",
     "# speed 60\n# live 10 0\n10 keydown 13\n# live 70 3000\n"
     "70 keydown 38\n",
     false},
    {"AnInputTickWithoutItsTime",
     "# speed 60\n# live 10 0\n10 keydown 13\n70 keydown 38\n"
     "# live 130 2000\n130 keyup 38\n",
     false},
    {"TimesGoingBack", "# speed 60\n# live 10 500\n10 keydown 13\n# live 70 0\n70 keydown 38\n",
     false},
    // Only the run's own input counts: what came before it, replayed, has no times.
    {"ReplayedInputBeforeTheRun",
     "# speed 60\n0 command 40004\n5 keyup 13\n# live 10 0\n"
     "10 keydown 13\n# live 70 1000\n70 keydown 38\n",
     true},
    {"NoInputInTheRun", "# speed 60\n# live 5 0\n5 keydown 38\n", false},
};

class LiveCheckTest : public testing::TestWithParam<Timing> {};

TEST_P(LiveCheckTest, TellsLivePlayFromTheRest) {
    Replay replay;
    std::string error;
    ASSERT_TRUE(ParseReplay(std::string("velkor2-replay 1\n") + GetParam().notes_and_events,
                            "r.replay", &replay, &error))
        << error;
    RunResult run;
    run.first_tick = 10;
    run.last_tick = 200;
    EXPECT_EQ(PlayedLive(replay, run), GetParam().live);
}

INSTANTIATE_TEST_SUITE_P(Recordings, LiveCheckTest, testing::ValuesIn(TIMINGS),
                         [](const testing::TestParamInfo<Timing>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
