/*
 * Builds the text that --help shows: usage lines, option lists, then exit statuses. The option
 * lists come from OptionsHelp, one section at a time, for WINDOWS_EXE; the usage lines and
 * statuses are written out by hand, so a new mode or status has to be added here as well.
 */
#include "windows/help_text.h"

#include "cli/option_table.h"

std::string WindowsHelpText() {
    // Making the first literal a std::string lets every + after it append.
    return std::string(
               "Usage:\n"
               "  Velkor2.exe [--unpaced | --speed N] [--record FILE] [--replay FILE] [--trace "
               "FILE|-]\n"
               "  Velkor2.exe --headless --replay FILE [--trace FILE|-]\n"
               "  Velkor2.exe --verify REPLAY [--trace FILE]\n"
               "  Velkor2.exe --share-link REPLAY [--page URL]\n"
               "  Velkor2.exe --help | --version\n"
               "\n"
               "Steer the ball up the scrolling course, past the moving blocks, into the goal\n"
               "before the clock runs out. Enter starts a run, the arrow keys or the keypad "
               "steer.\n"
               "\n") +
           OptionsHelp(WINDOWS_EXE, Option::Section::Window) +
           OptionsHelp(WINDOWS_EXE, Option::Section::NoWindow) +
           OptionsHelp(WINDOWS_EXE, Option::Section::About) +
           "\n"
           "Exit status: 0 when the game ends normally, 2 for a usage error or a replay file\n"
           "that does not parse, 1 when the program cannot run (an output file that cannot be\n"
           "written). Errors go to the console the program was started from, or to a message\n"
           "box.\n";
}
