// The velkor2 program itself, headless, on replay files: traces, shots, exit statuses, errors.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"

namespace {

const std::string PROGRAM = VELKOR2_PROGRAM;
const std::string REPLAYS = APP_REPLAYS_DIR;
const std::string EXAMPLES = GAME_EXAMPLES_DIR;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The names come in whatever order the file system gives them, so the tests look only at how many
// there are. A folder that cannot be opened gives an empty list, like an empty one.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// An integer field of a trace line.
long long Field(const std::string& line, const std::string& key) {
    // The quotes and the colon belong to the search, so that "t" does not match inside
    // "time_limit". The value starts 3 characters past the key's length, for the two quotes and
    // the colon: 4 past the match for "t". strtoll stops at the comma behind the number.
    std::size_t at = line.find("\"" + key + "\":");
    // A value that no field expected in these tests has, so a missing field fails the comparison.
    if (at == std::string::npos) return -999999;
    return std::strtoll(line.c_str() + at + key.size() + 3, nullptr, 10);
}

std::string Event(const std::string& line) {
    // The 6 is the length of the searched text, from the quote before ev to the one that opens the
    // value. The line must have an ev field; its absence is not checked.
    std::size_t start = line.find("\"ev\":\"") + 6;
    return line.substr(start, line.find('"', start) - start);
}

class ReplayRunTest : public testing::Test {
  protected:
    // With an empty folder path the files named below would land in the root folder.
    void SetUp() override { ASSERT_FALSE(folder_.empty()); }

    ProgramRun Run(const std::string& arguments) { return RunIn(folder_, PROGRAM, arguments); }

    // The trace of a headless run of the replay, from standard output; expects exit status 0.
    std::vector<std::string> Trace(const std::string& replay) {
        ProgramRun outcome = Run("--headless --replay '" + replay + "' --trace -");
        // These are EXPECTs because ASSERT returns without a value, which a function returning the
        // trace cannot do. A failed run therefore still gives its lines, and the caller checks
        // their number before it indexes them.
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        return Lines(outcome.out);
    }

    // Must stay above folder_: members are initialised in the order they are declared, and folder_
    // copies its path.
    const ScratchFolder scratch_{"run"};
    const std::string folder_ = scratch_.path;
};

TEST_F(ReplayRunTest, ExampleReplaysGiveTheirTracesExactly) {
    for (const char* name : {"start-and-climb", "crash-left-wall"}) {
        std::string trace = folder_ + "/" + name + ".trace.jsonl";
        ProgramRun outcome = Run("--headless --replay '" + EXAMPLES + "/" + name +
                                 ".replay' --trace '" + trace + "'");
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        // Compared as a bool, so that a mismatch reports the name and not two whole traces.
        EXPECT_TRUE(FileText(trace) == FileText(EXAMPLES + "/" + name + ".trace.jsonl")) << name;
    }
    // Nothing but the finished trace files is left behind.
    EXPECT_EQ(FolderEntries(folder_).size(), 2u);
    // The same trace through standard output must be the same bytes as through a file.
    std::string to_stdout =
        Run("--headless --replay '" + EXAMPLES + "/crash-left-wall.replay' --trace -").out;
    EXPECT_TRUE(to_stdout == FileText(EXAMPLES + "/crash-left-wall.trace.jsonl"));
}

TEST_F(ReplayRunTest, TraceStartsWithActivationFirstPaintAndTicks) {
    // The first six lines all end in these obstacles: nothing moves while the game waits, and the
    // key that starts the run moves nothing itself.
    const std::string obstacles =
        ",\"obstacles\":[[20,100,1,0],[150,150,2,0],[300,-120,1,0],[400,300,2,0],[250,50,1,0],"
        "[20,74,1,1],[20,-224,0,1],[80,-148,2,2],[150,-550,0,1],[221,-1000,1,2],[221,-1000,1,2],"
        "[221,-1000,1,2]]}";
    // Builds a whole trace line, with its fields in the order the trace writes them. Only the
    // head, the started flag, the time limit and its digits differ among the first six lines.
    auto line = [&](const std::string& head, int started, int limit, const char* digits) {
        return "{" + head + ",\"game_started\":" + std::to_string(started) +
               ",\"ball_alive\":1,\"ball_x\":40,\"ball_y\":620,\"speed_divisor\":3,\"fast_scroll\":"
               "0,"
               "\"drift_mode\":0,\"app_active\":1,\"crashed\":0,\"crash_ticks\":0,"
               "\"explosion_stage\":0,\"goal_reached\":0,\"scroll_offset\":0,\"scroll_counter\":0,"
               "\"time_limit\":" +
               std::to_string(limit) + ",\"time_elapsed\":0,\"time_digits\":" + digits + obstacles;
    };
    std::vector<std::string> trace = Trace(REPLAYS + "/wait-then-start.replay");
    // The limit is 0 until the first paint sets it to 4000. The digits are stored with the ones
    // first, so 4000 reads 0,0,0,4. The three ticks leave p at 1, as waiting asks for no paint,
    // and the key changes only game_started.
    const std::vector<std::string> expected = {
        line("\"ev\":\"activate\",\"w\":1,\"t\":0,\"p\":0", 0, 0, "[0,0,0,0]"),
        line("\"ev\":\"paint\",\"w\":0,\"t\":0,\"p\":1", 0, 4000, "[0,0,0,4]"),
        line("\"ev\":\"tick\",\"w\":0,\"t\":1,\"p\":1", 0, 4000, "[0,0,0,4]"),
        line("\"ev\":\"tick\",\"w\":0,\"t\":2,\"p\":1", 0, 4000, "[0,0,0,4]"),
        line("\"ev\":\"tick\",\"w\":0,\"t\":3,\"p\":1", 0, 4000, "[0,0,0,4]"),
        line("\"ev\":\"key\",\"w\":13,\"t\":3,\"p\":1", 1, 4000, "[0,0,0,4]"),
    };
    // Six lines up to the key, then two ticks with a paint after each. It is an ASSERT because the
    // lines are indexed below.
    ASSERT_EQ(trace.size(), 10u);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(trace[i], expected[i]) << "line " << i + 1;
    // The run's ticks each come with their paint; the close comes after the last of them.
    const char* rest[] = {"tick", "paint", "tick", "paint"};
    // T goes up with a tick and p with a paint, so for i from 0 to 3 the values of t are 4, 4, 5,
    // 5 and those of p are 1, 2, 2, 3.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Event(trace[6 + i]), rest[i]);
        EXPECT_EQ(Field(trace[6 + i], "t"), 4 + i / 2);
        EXPECT_EQ(Field(trace[6 + i], "p"), 1 + (i + 1) / 2);
    }
    // The three ticks of the wait did not scroll, so the first tick of the run counts 1.
    EXPECT_EQ(Field(trace[6], "scroll_counter"), 1);
}

TEST_F(ReplayRunTest, LevelCommandsActOnlyWhileWaitingAndResetGoesBackToTheBanner) {
    std::vector<std::string> trace = Trace(REPLAYS + "/levels-and-reset.replay");
    struct Step {
        const char* event;
        long long w, t, speed_divisor, game_started, time_limit;
    };
    // Pairs of lines: a command and the line right after it, which should be its paint.
    std::vector<Step> commands_and_their_paints;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (Event(trace[i]) != "command") continue;
        for (std::size_t j : {i, i + 1}) {
            // A trace that ended in a command would have no line after it.
            ASSERT_LT(j, trace.size());
            // Step keeps a bare pointer, so the event is turned into a literal; the string that
            // Event returns is gone at the end of the statement.
            commands_and_their_paints.push_back(
                {Event(trace[j]) == "command" ? "command"
                 : Event(trace[j]) == "paint" ? "paint"
                                              : "?",
                 Field(trace[j], "w"), Field(trace[j], "t"), Field(trace[j], "speed_divisor"),
                 Field(trace[j], "game_started"), Field(trace[j], "time_limit")});
        }
    }
    // Fields are w, t, speed_divisor, game_started and time_limit. The command's line is written
    // before its paint, and the paint is what works out the limit from the divisor. So level 2
    // shows divisor 2 with the old 4000 first and 3700 after the paint, and Reset shows 1000 until
    // the paint brings back the 3700 of divisor 2.
    const Step expected[] = {
        {"command", 40004, 0, 2, 0, 4000}, {"paint", 0, 0, 2, 0, 3700},  // level 2 while waiting
        {"command", 40005, 4, 2, 1, 3700}, {"paint", 0, 4, 2, 1, 3700},  // ignored during the run
        {"command", 40002, 6, 2, 0, 1000}, {"paint", 0, 6, 2, 0, 3700},  // Reset keeps the level
        {"command", 40003, 8, 3, 0, 3700}, {"paint", 0, 8, 3, 0, 4000},  // level 1 again
    };
    // Must hold before the loop indexes both lists by the same i.
    ASSERT_EQ(commands_and_their_paints.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Step& got = commands_and_their_paints[i];
        EXPECT_STREQ(got.event, expected[i].event) << "step " << i;
        EXPECT_EQ(got.w, expected[i].w) << "step " << i;
        EXPECT_EQ(got.t, expected[i].t) << "step " << i;
        EXPECT_EQ(got.speed_divisor, expected[i].speed_divisor) << "step " << i;
        EXPECT_EQ(got.game_started, expected[i].game_started) << "step " << i;
        EXPECT_EQ(got.time_limit, expected[i].time_limit) << "step " << i;
    }
}

TEST_F(ReplayRunTest, UnknownCommandStillRepaints) {
    std::vector<std::string> trace = Trace(REPLAYS + "/unknown-command.replay");
    std::vector<std::string> shown;
    // Ticks are left out because only the commands and their paints matter here.
    for (const std::string& line : trace)
        if (Event(line) != "tick")
            shown.push_back(Event(line) + "@" + std::to_string(Field(line, "t")));
    EXPECT_EQ(shown, (std::vector<std::string>{"activate@0", "paint@0", "command@0", "paint@0",
                                               "command@2", "paint@2"}));
    // No tick comes before the command at T 0, so the lines are the activation, the first paint,
    // the command and its paint, and the last two have the indexes 2 and 3.
    EXPECT_EQ(Field(trace[2], "w"), 12345);
    EXPECT_EQ(Field(trace[3], "speed_divisor"), 3);
    // The command at T 2 is a known one and is obeyed, unlike 12345, which left the divisor at 3.
    EXPECT_EQ(Field(trace.back(), "speed_divisor"), 1);
    EXPECT_EQ(Field(trace.back(), "time_limit"), 3400);
}

TEST_F(ReplayRunTest, WhileInactiveEachWaitBringsTheNextEventWhateverItsTick) {
    std::vector<std::string> trace = Trace(REPLAYS + "/inactive.replay");
    std::vector<std::string> shown;
    // Nine lines reach from the start to the first tick after the game is active again; the rest
    // of the trace is not spelled out.
    for (std::size_t i = 0; i < trace.size() && shown.size() < 9; ++i)
        shown.push_back(Event(trace[i]) + "@" + std::to_string(Field(trace[i], "t")));
    EXPECT_EQ(shown,
              (std::vector<std::string>{"activate@0", "paint@0", "tick@1", "activate@1", "key@1",
                                        "paint@1", "activate@1", "activate@1", "tick@2"}));
    // The activation with 0 stops the ticks, so the five lines that follow it, up to the next
    // tick, all carry T 1.
    EXPECT_EQ(Field(trace[3], "app_active"), 0);
    // The trace writes w unsigned and app_active signed: the same -1 reads 4294967295 in one and
    // -1 in the other. Any value but 1 keeps the loop waiting, so this activation does not bring
    // the ticks back, and the next one, with 1, does.
    EXPECT_EQ(Field(trace[6], "w"), 4294967295LL);
    EXPECT_EQ(Field(trace[6], "app_active"), -1);
    EXPECT_EQ(Field(trace[7], "app_active"), 1);
    EXPECT_EQ(Field(trace.back(), "t"), 12);
}

TEST_F(ReplayRunTest, EndOfTheReplayClosesWithoutAnotherTick) {
    std::vector<std::string> trace = Trace(REPLAYS + "/start-only.replay");
    // The activation, the first paint and the key. The run has started, but the replay is over, so
    // the close comes before a first tick could be traced.
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(Event(trace[2]), "key");
    EXPECT_EQ(Field(trace[2], "game_started"), 1);
}

TEST_F(ReplayRunTest, ShotsAreNumberedPngsOfTheClientAreaAndNoneAfterQuit) {
    ProgramRun outcome =
        Run("--headless --replay '" + REPLAYS + "/shots.replay' --shots '" + folder_ + "'");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    for (const char* name : {"shot-0001.png", "shot-0002.png"}) {
        std::string png = FileText(folder_ + "/" + name);
        // The last byte read below has the index 25.
        ASSERT_GE(png.size(), 26u) << name;
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // PNG stores its numbers with the high byte first. The casts matter because char may be
        // signed: 660 is the bytes 0, 0, 2, 148, and 148 as a signed char is -108, whose sign bits
        // would fill the upper bytes of the result.
        auto be32 = [&](std::size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) |
                   (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) |
                   static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(be32(16), 592u) << name;
        EXPECT_EQ(be32(20), 660u) << name;
        EXPECT_EQ(png[24], 8) << name;  // bit depth
        EXPECT_EQ(png[25], 2) << name;  // RGB
    }
    // The two shots and nothing else: no third one after the Quit, and no file left under a
    // temporary name.
    EXPECT_EQ(FolderEntries(folder_).size(), 2u);
}

TEST_F(ReplayRunTest, FailedRunsSayWhatAndWhereAndLeaveNothingBehind) {
    // A file that does not parse is status 2, an output that cannot be written status 1; no
    // trace appears, finished or not.
    const std::string bad = REPLAYS + "/bad-event.replay";
    // Used wherever the output is what fails, so that the replay cannot be the cause.
    const std::string good = REPLAYS + "/start-only.replay";
    const std::string trace = " --trace '" + folder_ + "/trace.jsonl'";
    struct FailingRun {
        std::string arguments;
        int status;
        // The whole of standard error but its newline. Errors in a replay begin with the replay's
        // path, the others with the program's name.
        std::string error;
    };
    const std::string program = "velkor2: ";
    // /dev/full can be opened but refuses what is written, so its error comes from writing and not
    // from creating. The last row spells the shot's path with an extra "/./", so a comparison of
    // the plain strings would not find the clash.
    const FailingRun runs[] = {
        {"--replay '" + bad + "'" + trace + " --shots '" + folder_ + "'", 2,
         bad + ":3: unknown event \"jump\""},
        {"--replay '" + folder_ + "/missing.replay'" + trace, 2,
         folder_ + "/missing.replay: cannot read the replay: No such file or directory"},
        {"--replay '" + good + "'" + trace + " --shots '" + folder_ + "/none'", 1,
         program + "--shots folder " + folder_ + "/none does not exist"},
        {"--replay '" + good + "' --trace '" + folder_ + "/none/trace.jsonl'", 1,
         program + "cannot create trace " + folder_ +
             "/none/trace.jsonl: No such file or directory"},
        {"--replay '" + good + "' --trace '" + folder_ + "'", 1,
         program + "cannot create trace " + folder_ + ": it is a folder"},
        {"--replay '" + good + "' --trace /dev/full", 1,
         program + "cannot write trace /dev/full: No space left on device"},
        // The trace would take the first shot's name, or the shot the trace's.
        {"--replay '" + good + "' --shots '" + folder_ + "' --trace '" + folder_ +
             "/./shot-0001.png'",
         2,
         program + "--trace " + folder_ + "/./shot-0001.png is where a shot of --shots " + folder_ +
             " goes"},
    };
    for (const FailingRun& run : runs) {
        ProgramRun outcome = Run("--headless " + run.arguments);
        EXPECT_EQ(outcome.status, run.status) << run.arguments;
        EXPECT_EQ(outcome.err, run.error + "\n");
        EXPECT_EQ(outcome.out, "");
        // Looked at after each run, so that a leftover is blamed on the run that made it. The next
        // run also needs the folder empty.
        EXPECT_TRUE(FolderEntries(folder_).empty()) << run.arguments;
    }
}

TEST_F(ReplayRunTest, TraceAndRecordingUnderOneNameAreRefusedBeforeAnythingRuns) {
    // Spelled two ways, one file: only the output finished last would survive.
    const std::string file = folder_ + "/game.out";
    // The first pair goes out of the folder and back in by its last name: for a folder /a/b the
    // trace is /a/b/../b/game.out and the recording /a/b/game.out. In the second pair both go to
    // standard output. That one is made a std::string by hand, as the elements of the list must
    // have one type.
    for (const std::string& arguments : {"--record '" + file + "' --trace '" + folder_ + "/../" +
                                             folder_.substr(folder_.rfind('/') + 1) + "/game.out'",
                                         std::string("--record - --trace -")}) {
        ProgramRun outcome = Run(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments;
        EXPECT_EQ(Lines(outcome.err).size(), 1u) << outcome.err;
        EXPECT_NE(outcome.err.find("--trace and --record name the same file"), std::string::npos);
        // Neither output was created, not even under a temporary name.
        EXPECT_TRUE(FolderEntries(folder_).empty());
    }
}

TEST_F(ReplayRunTest, UsageErrorsHelpAndVersion) {
    ProgramRun outcome = Run("--headless");
    EXPECT_EQ(outcome.status, 2);
    // The program puts its name before the parser's message and the pointer to --help after it;
    // the parser's own tests expect the message without either.
    EXPECT_EQ(outcome.err,
              "velkor2: --headless needs --replay FILE or --demo [LEVEL] (see velkor2 --help)\n");
    // One past what a flag takes is refused in one line as well; the scale goes from 1 to 4.
    outcome = Run("--scale 9");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(Lines(outcome.err).size(), 1u);

    outcome = Run("--help");
    EXPECT_EQ(outcome.status, 0);
    // Several flags are looked up together with the placeholder of their argument, so a changed
    // placeholder fails here too.
    for (const char* flag : {"--unpaced", "--scale N", "--record FILE", "--replay FILE",
                             "--headless", "--trace FILE|-", "--shots DIR", "--version"})
        EXPECT_NE(outcome.out.find(flag), std::string::npos) << flag;
    outcome = Run("--version");
    EXPECT_EQ(outcome.status, 0);
    // Eight characters are the name and the space after it. The version itself is not compared, so
    // a release does not break the test.
    EXPECT_EQ(outcome.out.substr(0, 8), "velkor2 ");
}

}  // namespace
