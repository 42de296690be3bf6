// The player's records in a scratch folder: which runs become a level's best, what a best's file
// holds, the last runs, and files that cannot be read.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "records/personal_bests.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_folder.h"

namespace {

// Records hand-made runs through one PersonalBests and, in most tests, reads them back through a
// second one on the same folder, so that the checks see what reached the disk and not what the
// first still holds in memory. The second knows the files only after Load, so Load comes before
// Best or LastRuns. Runs and their recording are made separately and tied together only by their
// first and last ticks. Each test has a scratch folder of its own. The date table at the end
// touches no files.
KeptRun Clear(int level, std::int64_t ticks, int clock_left, bool fresh = true) {
    KeptRun run;
    run.result.level = level;
    run.result.outcome = RunOutcome::Clear;
    run.result.ticks = ticks;
    run.result.clock_left = clock_left;
    run.result.fresh = fresh;
    // The span matches Recording, not `ticks`: a run of 499 ticks still goes from 1 to 40 here.
    // The export test counts on 40 as the place where the recording is cut.
    run.result.first_tick = 1;
    run.result.last_tick = 40;
    run.speed = 60;
    run.date = "2026-12-26T05:30:00Z";
    return run;
}

// A run from tick 1 to 40, and input after it that is not the run's.
Replay Recording() {
    Replay replay;
    std::string error;
    // EXPECT and not ASSERT, since a failed ASSERT returns without a value and so does not compile
    // in a function that returns one.
    EXPECT_TRUE(
        ParseReplay("velkor2-replay 1\n# speed 60\n# live 1 0\n1 keydown 13\n"
                    "# live 40 650\n40 keyup 13\n# live 41 700\n41 command 40004\n",
                    "r.replay", &replay, &error))
        << error;
    return replay;
}

void WriteText(const std::string& path, const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the caller goes on. Binary keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << text;
}

class PersonalBestsTest : public testing::Test {
  protected:
    // A folder below the scratch one, which the fixture does not make: Record has to succeed
    // without it, and a test that writes files by hand makes it first.
    std::string Folder() const { return scratch_.path + "/records"; }

    // Tells whether the run became a best. Failing to record is a test failure of its own, so
    // false from here is not the sign of an error.
    bool Record(PersonalBests* bests, const KeptRun& run) {
        bool new_best = false;
        std::string error;
        EXPECT_TRUE(bests->Record(run, Recording(), &new_best, &error)) << error;
        return new_best;
    }

    ScratchFolder scratch_{"bests"};
};

struct Challenger {
    const char* name;
    KeptRun run;
    bool beats;  // a best of 500 ticks with 300 left
};

void PrintTo(const Challenger& challenger, std::ostream* out) {
    *out << challenger.name;
}

// Its 100 ticks with 900 left would beat the standing best on numbers alone, so only the outcome
// can turn it down.
KeptRun Crash() {
    KeptRun run = Clear(1, 100, 900);
    run.result.outcome = RunOutcome::Crash;
    return run;
}

// Fewer ticks win even with less clock left (499 with 100 against 500 with 300), and the clock
// decides only between equal ticks. A full tie leaves the earlier best in place. Level 2 wins with
// 900 ticks because that level has no best yet.
const Challenger CHALLENGERS[] = {
    {"FewerTicks", Clear(1, 499, 100), true},
    {"SameTicksMoreClockLeft", Clear(1, 500, 301), true},
    {"SameTicksSameClock", Clear(1, 500, 300), false},
    {"MoreTicks", Clear(1, 501, 900), false},
    {"OnAContinuedCourse", Clear(1, 100, 900, false), false},
    {"ACrash", Crash(), false},
    {"AnotherLevel", Clear(2, 900, 0), true},
};

class ChallengerTest : public PersonalBestsTest, public testing::WithParamInterface<Challenger> {};

TEST_P(ChallengerTest, BecomesTheBestOnlyWhenItBeatsIt) {
    PersonalBests bests(Folder());
    ASSERT_TRUE(Record(&bests, Clear(1, 500, 300)));
    // The file's bytes before the challenger comes, so that a losing run can be shown to leave
    // them as they were.
    const std::string kept = FileText(bests.BestPath(1));
    EXPECT_EQ(Record(&bests, GetParam().run), GetParam().beats);
    const int level = GetParam().run.result.level;
    if (level == 1 && !GetParam().beats) {
        EXPECT_EQ(FileText(bests.BestPath(1)), kept);
    }

    PersonalBests reread(Folder());
    std::vector<std::string> errors;
    reread.Load(&errors);
    // The message is built only when the check fails, and then there is an errors[0] to show.
    EXPECT_TRUE(errors.empty()) << errors[0];
    ASSERT_TRUE(reread.Best(level).has_value());
    EXPECT_EQ(reread.Best(level)->result.ticks,
              GetParam().beats ? GetParam().run.result.ticks : 500);
    // Losing runs and crashes are listed too: the first best and the challenger make two in each
    // row.
    ASSERT_EQ(reread.LastRuns().size(), 2u);
    EXPECT_EQ(reread.LastRuns()[0].result.ticks, GetParam().run.result.ticks) << "newest first";
}

INSTANTIATE_TEST_SUITE_P(Runs, ChallengerTest, testing::ValuesIn(CHALLENGERS),
                         [](const testing::TestParamInfo<Challenger>& info) {
                             return std::string(info.param.name);
                         });

// The recording up to the run's last tick, which replays to the same end, and what the run was.
TEST_F(PersonalBestsTest, ABestKeepsItsRecordingUpToTheGoalAndCanBeExportedAndDeleted) {
    PersonalBests bests(Folder());
    ASSERT_TRUE(Record(&bests, Clear(3, 499, 820)));
    Replay kept;
    std::string error;
    ASSERT_TRUE(LoadReplay(bests.BestPath(3), &kept, &error)) << error;
    // The key events at ticks 1 and 40 and a Shot added at 40 make three; the command at 41 is cut
    // off.
    ASSERT_EQ(kept.events.size(), 3u);
    EXPECT_EQ(kept.events[1].tick, 40u);
    EXPECT_EQ(kept.events[2].tick, 40u);
    EXPECT_EQ(kept.events[2].event.kind, InputKind::Shot) << "so that the replay reaches its end";
    // The times of ticks 1 and 40 stay, and that of 41 goes with its event.
    ASSERT_EQ(kept.notes.live_times.size(), 2u);
    EXPECT_EQ(kept.notes.speed, 60);

    ASSERT_TRUE(bests.ExportBest(3, scratch_.path + "/mine.replay", &error)) << error;
    EXPECT_EQ(FileText(scratch_.path + "/mine.replay"), FileText(bests.BestPath(3)));
    ASSERT_TRUE(bests.DeleteBest(3, &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(bests.BestPath(3)));
    EXPECT_FALSE(bests.Best(3).has_value());
    EXPECT_EQ(bests.LastRuns().size(), 1u) << "the run itself stays among the last";
}

TEST_F(PersonalBestsTest, KeepsTheLastTwentyRuns) {
    PersonalBests bests(Folder());
    // Not fresh, so none becomes a best and only the list of runs is at work. The ticks, 1001 to
    // 1025, tell the runs apart: the oldest five drop out, leaving 1025 at the front and 1006 at
    // the back.
    for (int run = 1; run <= 25; ++run)
        Record(&bests, Clear(2, 1000 + run, 0, false));
    PersonalBests reread(Folder());
    std::vector<std::string> errors;
    reread.Load(&errors);
    ASSERT_EQ(reread.LastRuns().size(), LAST_RUNS_KEPT);
    EXPECT_EQ(reread.LastRuns().front().result.ticks, 1025);
    EXPECT_EQ(reread.LastRuns().back().result.ticks, 1006);
}

struct BrokenFile {
    const char* name;
    const char* file;  // in the folder
    const char* text;
    const char* said;  // in the error, after the file's path
};

void PrintTo(const BrokenFile& broken, std::ostream* out) {
    *out << broken.name;
}

const BrokenFile BROKEN_FILES[] = {
    {"RunsWithoutTheirHeader", "runs.txt", "2026-12-26T05:30:00Z 1 clear 5 5 fresh live 60\n",
     "runs.txt:1: "},
    {"RunsWithABadLine", "runs.txt", "velkor2-runs 1\n2026-12-26T05:30:00Z 1 clear 5\n",
     "runs.txt:2: "},
    {"BestThatIsNoReplay", "level-1.replay", "hello\n", "level-1.replay:1: "},
    {"BestWithoutItsRun", "level-1.replay", "velkor2-replay 1\n0 keydown 13\n",
     "level-1.replay: no line"},
};

class BrokenFileTest : public PersonalBestsTest, public testing::WithParamInterface<BrokenFile> {};

// Said once naming the file, and never written over: the player mends or removes it.
TEST_P(BrokenFileTest, IsSaidAndLeftAsItIs) {
    std::filesystem::create_directories(Folder());
    const std::string path = Folder() + "/" + GetParam().file;
    WriteText(path, GetParam().text);
    PersonalBests bests(Folder());
    std::vector<std::string> errors;
    bests.Load(&errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(Folder() + "/" + GetParam().said), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find('\n'), std::string::npos);

    bool new_best = false;
    std::string error;
    // A level 1 clear concerns both the list of runs and level 1's best, so this one call meets
    // the broken file in each row.
    EXPECT_FALSE(bests.Record(Clear(1, 10, 10), Recording(), &new_best, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(FileText(path), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFileTest, testing::ValuesIn(BROKEN_FILES),
                         [](const testing::TestParamInfo<BrokenFile>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

// A kept run's date, worked out without the C library's calendar.
TEST(UtcDateTest, NamesTheDayAndTimeInUtc) {
    // The second before 1970 needs division that rounds down: -1 is day -1 at second 86399, where
    // rounding toward zero would give day 0 and a negative time. 2000 and 2100 are the two sides
    // of the century rule: divisible by 400, a leap year; by 100 only, not one.
    const std::pair<std::int64_t, const char*> dates[] = {
        {0, "1970-01-01T00:00:00Z"},
        {951782400, "2000-02-29T00:00:00Z"},   // a leap day of a year of 400
        {1735689599, "2024-12-31T23:59:59Z"},  // the last second of a leap year
        {4107542400, "2100-03-01T00:00:00Z"},  // 2100 has no 29 February
        {1798263000, "2026-12-26T05:30:00Z"},
        {-1, "1969-12-31T23:59:59Z"},
    };
    for (const auto& [seconds, date] : dates)
        EXPECT_EQ(UtcDate(seconds), date) << seconds;
}
