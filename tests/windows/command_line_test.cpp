// The --unpaced word is found the way the C runtime would split the command line.
#include <gtest/gtest.h>

#include "windows/command_line.h"

namespace {

struct Case {
    const char* command_line;
    bool has_unpaced;
};

constexpr Case kCases[] = {
    {"Velkor2.exe", false},
    {"", false},
    {"Velkor2.exe --unpaced", true},
    {"Velkor2.exe\t--unpaced\t", true},
    {"\"C:\\Program Files\\Velkor2.exe\" --unpaced", true},
    {"Velkor2.exe --other --unpaced", true},
    {"Velkor2.exe \"--unpaced\"", true},
    {"Velkor2.exe --unpac\"ed\"", true},
    {"Velkor2.exe --unpaced2", false},
    {"Velkor2.exe -unpaced", false},
    {"Velkor2.exe --UNPACED", false},
    {"Velkor2.exe \"--unpaced x\"", false},
    {"Velkor2.exe \\\"--unpaced", false},
    {"Velkor2.exe \"unterminated --unpaced", false},
    // The program's own name is not an argument, even where it is the word itself.
    {"--unpaced", false},
    {"\"C:\\games\\--unpaced\\Velkor2.exe\"", false},
};

TEST(CommandLine, FindsTheUnpacedWordOnlyAsAWholeArgument) {
    for (const Case& c : kCases)
        EXPECT_EQ(CommandLineHasWord(c.command_line, "--unpaced"), c.has_unpaced) << c.command_line;
}

}  // namespace
