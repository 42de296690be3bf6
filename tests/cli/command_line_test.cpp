/*
 * Checks how arguments become a CommandLine, and that the table of options agrees with what the
 * help, the man page and the two builds say. The parser tests go through Parse, which puts the
 * program name in front and fills a result or an error. The table tests walk Options() instead, so
 * an option added there is checked without a new test. The misuse rows at the end fix the exact
 * text of the errors.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/option_table.h"
#include "tests/support/case_name.h"

namespace {

// The vector is taken by value, so putting the name in front leaves the caller's list as it was.
// The build is not passed, which leaves it to the parser's default.
bool Parse(std::vector<const char*> arguments, CommandLine* parsed, std::string* error) {
    arguments.insert(arguments.begin(), "velkor2");
    return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), parsed, error);
}

TEST(CommandLine, HeadlessRunTakesReplayTraceAndShots) {
    CommandLine parsed;
    std::string error;
    ASSERT_TRUE(
        Parse({"--headless", "--replay", "r", "--trace", "-", "--shots", "d"}, &parsed, &error))
        << error;
    EXPECT_EQ(parsed.mode, CommandLine::Mode::Headless);
    EXPECT_EQ(parsed.replay_path, "r");
    // A lone "-" is a value, standard output, although it starts like an option.
    EXPECT_EQ(parsed.trace_path, "-");
    EXPECT_EQ(parsed.shots_folder, "d");
}

TEST(CommandLine, DesktopFlagsInAnyOrder) {
    CommandLine parsed;
    std::string error;
    ASSERT_TRUE(
        Parse({"--replay", "r", "--scale", "4", "--record", "out", "--unpaced"}, &parsed, &error))
        << error;
    EXPECT_EQ(parsed.mode, CommandLine::Mode::Desktop);
    EXPECT_TRUE(parsed.unpaced);
    EXPECT_EQ(parsed.scale, 4);
    EXPECT_EQ(parsed.record_path, "out");
    EXPECT_EQ(parsed.replay_path, "r");

    // Without --headless a replay with a trace still runs in the desktop window.
    ASSERT_TRUE(Parse({"--trace", "t", "--replay", "r"}, &parsed, &error)) << error;
    EXPECT_EQ(parsed.mode, CommandLine::Mode::Desktop);
    EXPECT_EQ(parsed.trace_path, "t");

    // Both ends of the range from 10 to 1000 are accepted, and a value between.
    for (auto [text, speed] : {std::pair{"10", 10}, {"240", 240}, {"1000", 1000}}) {
        ASSERT_TRUE(Parse({"--speed", text}, &parsed, &error)) << error;
        EXPECT_EQ(parsed.speed, speed);
    }
    for (auto [text, hold] : {std::pair{"0", 0}, {"7", 7}, {"60", 60}}) {
        ASSERT_TRUE(Parse({"--headless", "--replay", "r", "--video", "v.gif", "--video-hold", text},
                          &parsed, &error))
            << error;
        EXPECT_EQ(parsed.video_hold, hold);
    }

    // Not given, the window's settings or the screen decide.
    ASSERT_TRUE(Parse({}, &parsed, &error));
    EXPECT_EQ(parsed.mode, CommandLine::Mode::Desktop);
    // The first call above set the scale to 4 and unpaced to true in this same object, so these
    // lines also show that a parse starts from the defaults and not from what the object held.
    EXPECT_EQ(parsed.scale, 0);
    EXPECT_EQ(parsed.speed, 0);
    EXPECT_FALSE(parsed.unpaced);
}

TEST(CommandLine, AVideoTakesItsScaleAndSpeedFromTheEdgesOfTheirRanges) {
    // A nullptr leaves the option out. The 0 that then stands for "not given" lies outside both
    // ranges, 1 to 4 and 10 to 1000, so it cannot be mistaken for a value that was given.
    const struct {
        const char* scale;
        const char* speed;
        int video_scale;   // 0: not given, the format's own
        int parsed_speed;  // 0: not given, the program's default
    } cases[] = {
        {nullptr, nullptr, 0, 0}, {"1", "10", 1, 10}, {"4", "1000", 4, 1000}, {"2", "60", 2, 60}};
    for (const auto& run : cases) {
        // --speed is accepted in these headless runs because there is a video to pace; without one
        // it is refused, as a row of the misuse table shows.
        std::vector<const char*> arguments = {"--headless", "--replay", "r", "--video", "v.gif"};
        if (run.scale != nullptr) arguments.insert(arguments.end(), {"--video-scale", run.scale});
        if (run.speed != nullptr) arguments.insert(arguments.end(), {"--speed", run.speed});
        CommandLine parsed;
        std::string error;
        ASSERT_TRUE(Parse(arguments, &parsed, &error)) << error;
        EXPECT_EQ(parsed.video_path, "v.gif");
        EXPECT_EQ(parsed.video_scale, run.video_scale);
        EXPECT_EQ(parsed.speed, run.parsed_speed);
    }
}

TEST(CommandLine, DemoTakesAnOptionalLevel) {
    // The level is the next argument only if that is not another option: in "--demo --scale 2" the
    // 2 belongs to the scale and the level is 1. Without --demo the level is 0, which a user
    // cannot ask for.
    const struct {
        std::vector<const char*> arguments;
        int level;
    } cases[] = {{{"--demo"}, 1},
                 {{"--demo", "3"}, 3},
                 {{"--demo", "2", "--unpaced"}, 2},
                 {{"--demo", "--scale", "2"}, 1},
                 {{"--record", "out", "--demo", "1", "--trace", "t"}, 1},
                 {{"--headless", "--demo", "3", "--video", "v.mp4"}, 3},
                 {{"--unpaced"}, 0}};
    for (const auto& demo : cases) {
        CommandLine parsed;
        std::string error;
        ASSERT_TRUE(Parse(demo.arguments, &parsed, &error)) << error;
        // The expected mode is read off the first argument, so a headless row must begin with
        // --headless. Making one side a std::string compares the text and not two pointers.
        EXPECT_EQ(parsed.mode, demo.arguments[0] == std::string("--headless")
                                   ? CommandLine::Mode::Headless
                                   : CommandLine::Mode::Desktop);
        // The rows have no names; the number of arguments helps to tell which one failed.
        EXPECT_EQ(parsed.demo_level, demo.level) << demo.arguments.size();
        EXPECT_EQ(parsed.replay_path, "");
    }
}

TEST(CommandLine, HelpAndVersion) {
    CommandLine parsed;
    std::string error;
    ASSERT_TRUE(Parse({"--help"}, &parsed, &error));
    EXPECT_EQ(parsed.mode, CommandLine::Mode::Help);
    ASSERT_TRUE(Parse({"--version"}, &parsed, &error));
    EXPECT_EQ(parsed.mode, CommandLine::Mode::Version);
}

// An option as the help lists it: "--scale N", or the name alone when it takes no argument.
std::string Usage(const Option& option) {
    return std::string(option.name) + (option.argument ? std::string(" ") + option.argument : "");
}

TEST(OptionTable, HelpListsWhatEachBuildTakes) {
    const std::string help = HelpText();
    // The text for the exe is put together from its three sections, as HelpText() gives only the
    // Linux program's.
    std::string windows_help;
    for (auto section :
         {Option::Section::Window, Option::Section::NoWindow, Option::Section::About})
        windows_help += OptionsHelp(WINDOWS_EXE, section);
    for (const Option& option : Options()) {
        // The two spaces in front and the one behind tie the match to a listed entry, so that a
        // name inside a longer one does not count as listed.
        const std::string listed = "  " + Usage(option) + " ";
        // Compared as two booleans, so the test fails both when an option is missing and when one
        // is listed that the build does not take.
        EXPECT_EQ(help.find(listed) != std::string::npos, (option.builds & LINUX_PROGRAM) != 0)
            << option.name;
        EXPECT_EQ(windows_help.find(listed) != std::string::npos,
                  (option.builds & WINDOWS_EXE) != 0)
            << option.name;
    }
}

TEST(OptionTable, ManPageDescribesEveryOptionOfTheLinuxProgram) {
    std::ifstream page(VELKOR2_SOURCE_DIR "/packaging/velkor2.6");
    ASSERT_TRUE(page) << "cannot read the man page";
    std::set<std::string> described;
    bool options = false;
    // previous is moved on in the loop header, so it is right after a continue as well.
    for (std::string line, previous; std::getline(page, line); previous = line) {
        // A section heading switches the flag on for OPTIONS and off for what follows it; other
        // lines leave it alone.
        if (line.starts_with(".SH")) options = line == ".SH OPTIONS";
        // The page writes its hyphens as "\-", so an option begins with "\-\-".
        std::size_t at = line.find("\\-\\-");
        // An option is described where it is the tag on the line right after .TP. Mentions in
        // running text do not count.
        if (!options || previous != ".TP" || at == std::string::npos) continue;
        // The name ends at a space or a quote. With neither, find_first_of gives npos and substr
        // takes the rest of the line.
        std::string name = line.substr(at, line.find_first_of(" \"", at) - at);
        // Turns \-\-video\-scale into --video-scale, the form the table has.
        std::erase(name, '\\');
        described.insert(name);
    }
    std::set<std::string> taken;
    for (const Option& option : Options())
        if (option.builds & LINUX_PROGRAM) taken.insert(option.name);
    // Equal sets: an option missing from the page fails, and so does one the page describes but
    // the program does not take.
    EXPECT_EQ(described, taken);
}

TEST(OptionTable, TheExeRefusesWhatOnlyTheLinuxProgramTakes) {
    for (const Option& option : Options()) {
        std::vector<const char*> arguments = {"velkor2", option.name};
        // A placeholder that starts with '[' is optional and is left out. One that is required
        // gets a "1", so that the refusal cannot be about a missing argument.
        if (option.argument != nullptr && option.argument[0] != '[') arguments.push_back("1");
        CommandLine parsed;
        std::string error;
        bool parsed_ok = ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(),
                                          &parsed, &error, WINDOWS_EXE);
        // An option the exe takes may still fail for another reason, such as --headless with no
        // replay, so only this one message is ruled out. For the others both are required: the
        // parse fails, and with exactly this message.
        if (option.builds & WINDOWS_EXE)
            EXPECT_NE(error, std::string(option.name) + " is for the Linux program only");
        else
            EXPECT_FALSE(parsed_ok ||
                         error != std::string(option.name) + " is for the Linux program only")
                << option.name << ": " << error;
    }
}

// Arguments without the program name, which Parse adds, and the whole message expected for them.
struct Misuse {
    std::vector<const char*> arguments;
    const char* error;
};

// googletest finds this by its argument, so it must stay in the namespace of Misuse. Failures then
// show the message instead of the bytes of the struct.
void PrintTo(const Misuse& misuse, std::ostream* out) {
    *out << misuse.error;
}

class CommandLineMisuseTest : public testing::TestWithParam<Misuse> {};

TEST_P(CommandLineMisuseTest, IsOneLineThatSaysWhat) {
    CommandLine parsed;
    std::string error;
    EXPECT_FALSE(Parse(GetParam().arguments, &parsed, &error));
    EXPECT_EQ(error, GetParam().error);
}

// The numbers stand just outside the ranges, such as 0 and 5 for the scale or 9 and 1001 for the
// speed, or are written in a form that is refused: "02" for its leading zero, "6e1" for its
// exponent. 99999999999 does not fit a 32-bit int and must give the range message, not a wrapped
// number. In "--replay --trace t" the second option is not taken for the file. Where two options
// clash, the row also fixes which of them the message names first.
INSTANTIATE_TEST_SUITE_P(
    Errors, CommandLineMisuseTest,
    testing::Values(
        Misuse{{"--headless"}, "--headless needs --replay FILE or --demo [LEVEL]"},
        Misuse{{"--verify"}, "--verify needs a REPLAY"},
        Misuse{{"--verify", "a.replay", "--headless"}, "--headless does not go with --verify"},
        Misuse{{"--verify", "a.replay", "--trace", "-"}, "--trace - does not go with --verify"},
        Misuse{{"--verify", "a.replay", "--shots", "."}, "--shots does not go with --verify"},
        Misuse{{"--share-link", "a.replay", "--trace", "t"},
               "--trace does not go with --share-link"},
        Misuse{{"--page", "http://localhost/"}, "--page works only with --share-link"},
        Misuse{{"--verify", "a.replay", "--share-link", "a.replay"},
               "--share-link does not go with --verify"},
        Misuse{{"--headless", "--replay"}, "--replay needs a FILE"},
        Misuse{{"--headless", "--replay", "--trace", "t"}, "--replay needs a FILE"},
        Misuse{{"--replay", "a", "--replay", "b"}, "--replay is given twice"},
        Misuse{{"--unpaced", "--unpaced"}, "--unpaced is given twice"},
        Misuse{{"--shots", "d"}, "--shots works only with --headless"},
        Misuse{{"--headless", "--replay", "r", "--unpaced"},
               "--unpaced is for the desktop window, not with --headless"},
        Misuse{{"--headless", "--replay", "r", "--scale", "2"},
               "--scale is for the desktop window, not with --headless"},
        Misuse{{"--headless", "--replay", "r", "--record", "o"},
               "--record is for the desktop window, not with --headless"},
        Misuse{{"--demo", "4"}, "--demo LEVEL must be 1, 2 or 3, not '4'"},
        Misuse{{"--demo", "0"}, "--demo LEVEL must be 1, 2 or 3, not '0'"},
        Misuse{{"--demo", "level.replay"}, "--demo LEVEL must be 1, 2 or 3, not 'level.replay'"},
        Misuse{{"--demo", "--demo"}, "--demo is given twice"},
        Misuse{{"--demo", "--replay", "r"}, "--demo plays a route of its own, not with --replay"},
        Misuse{{"--headless", "--video", "v.mp4"},
               "--headless needs --replay FILE or --demo [LEVEL]"},
        Misuse{{"--headless", "--demo", "2", "--replay", "r"},
               "--demo plays a route of its own, not with --replay"},
        Misuse{{"--scale", "0"}, "--scale must be 1, 2, 3 or 4, not '0'"},
        Misuse{{"--scale", "5"}, "--scale must be 1, 2, 3 or 4, not '5'"},
        Misuse{{"--scale", "02"}, "--scale must be 1, 2, 3 or 4, not '02'"},
        Misuse{{"--scale", "two"}, "--scale must be 1, 2, 3 or 4, not 'two'"},
        Misuse{{"--scale"}, "--scale needs a number N"},
        Misuse{{"--speed", "9"}, "--speed must be a whole number from 10 to 1000, not '9'"},
        Misuse{{"--speed", "1001"}, "--speed must be a whole number from 10 to 1000, not '1001'"},
        Misuse{{"--speed", "060"}, "--speed must be a whole number from 10 to 1000, not '060'"},
        Misuse{{"--speed", "6e1"}, "--speed must be a whole number from 10 to 1000, not '6e1'"},
        Misuse{{"--speed", "99999999999"},
               "--speed must be a whole number from 10 to 1000, not '99999999999'"},
        Misuse{{"--speed"}, "--speed needs a number N"},
        Misuse{{"--headless", "--replay", "r", "--video", "v.gif", "--video-hold", "05"},
               "--video-hold must be a whole number of seconds from 0 to 60, not '05'"},
        Misuse{{"--speed", "60", "--unpaced"},
               "--speed paces the ticks, --unpaced leaves them unpaced: give one of "
               "them"},
        Misuse{{"--headless", "--replay", "r", "--speed", "60"},
               "--speed is for the desktop window, not with --headless"},
        Misuse{{"--record", ""}, "--record needs a FILE"},
        Misuse{{"--scale=2"}, "unknown option '--scale=2'"}, Misuse{{"-h"}, "unknown option '-h'"},
        Misuse{{"game.replay"}, "unexpected argument 'game.replay'"},
        Misuse{{"--help", "--unpaced"}, "--help takes no other options"},
        Misuse{{"--unpaced", "--version"}, "--version takes no other options"},
        Misuse{{"--replay", "r", "--video", "v.gif"}, "--video works only with --headless"},
        Misuse{{"--headless", "--replay", "r", "--video"}, "--video needs a file OUT"},
        Misuse{{"--headless", "--replay", "r", "--video-scale", "2"},
               "--video-scale works only with --video"},
        Misuse{{"--headless", "--replay", "r", "--video", "v.gif", "--video-scale", "0"},
               "--video-scale must be 1, 2, 3 or 4, not '0'"},
        Misuse{{"--headless", "--replay", "r", "--video", "v.gif", "--speed", "10000"},
               "--speed must be a whole number from 10 to 1000, not '10000'"}),
    [](const auto& info) { return RowName(info.index, info.param.error); });

}  // namespace
