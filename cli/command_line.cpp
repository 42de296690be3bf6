/*
 * Turns the argument vector into a CommandLine, or into one line saying why it cannot.
 * ParseCommandLine goes through the arguments from left to right, finds each in the option table,
 * takes its value and lets the row's own function store it. Only then does CheckTogether judge the
 * combination, so the order of the options does not matter. It works from two records: the set of
 * names given, and the values stored. The help joins fixed text with rows printed from the same
 * table.
 */
#include "cli/command_line.h"

#include <set>
#include <string_view>

#include "cli/option_table.h"

namespace {

// An option's value: the next argument, unless that is missing or another option. An optional
// one (its argument shown in brackets) then takes its fallback.
bool TakeValue(int argc, const char* const* argv, int* index, const Option& option,
               std::string_view* value, std::string* error) {
    // A flag: the value stays empty and the index stays put, so the next argument is read as an
    // option of its own.
    if (option.argument == nullptr) return true;
    const bool at_end = *index + 1 >= argc;
    std::string_view next = at_end ? "" : argv[*index + 1];
    // Only two dashes mark an option. A single "-" passes as a value, which is how --trace -
    // reaches standard output, and "-5" passes too, for the option's own parser to refuse.
    const bool is_option = next.substr(0, 2) == "--";
    if (option.argument[0] == '[') {
        // The index is not moved here: in "--demo --trace FILE" the level becomes the "1" of the
        // table row, and --trace is still read next. An empty argument is not a missing one; it is
        // taken as the value.
        if (at_end || is_option) {
            *value = option.needs;
            return true;
        }
    } else if (next.empty() || is_option) {
        *error = std::string(option.name) + " needs " + option.needs;
        return false;
    }
    *value = next;
    // This is the caller's loop counter. With --speed at 1 and 30 at 2 it becomes 2, and the
    // loop's own step then goes on to 3.
    ++*index;
    return true;
}

using Given = std::set<std::string_view>;

// The modes that print on standard output, each with the one option that may go with it: a
// trace beside --verify's results is for checking.
struct PrintingMode {
    std::string_view name;
    std::string_view companion;
};
constexpr PrintingMode PRINTING_MODES[] = {{"--verify", "--trace"}, {"--share-link", "--page"}};

// Refuses whatever stands beside a printing mode except its companion. That includes the other
// printing mode, so --verify and --share-link never pass together.
bool CheckPrintingMode(const Given& given, const CommandLine* parsed, std::string* error) {
    for (const PrintingMode& mode : PRINTING_MODES) {
        if (!given.contains(mode.name)) {
            // The two companions differ when their mode is absent: --trace is also an option of
            // ordinary runs and may stand, while --page has no other use.
            if (mode.companion != "--page" || !given.contains(mode.companion)) continue;
            *error = "--page works only with --share-link";
            return false;
        }
        // The set is sorted by name, so the message names the first offender in that order, not in
        // the order typed: --verify with --video and --speed complains of --speed.
        for (std::string_view name : given) {
            if (name == mode.name || name == mode.companion) continue;
            *error = std::string(name) + " does not go with " + std::string(mode.name);
            return false;
        }
    }
    // The set holds names only, so the "-" has to be looked up in the stored value.
    if (given.contains("--verify") && parsed->trace_path == "-") {
        *error = "--trace - does not go with --verify";
        return false;
    }
    return true;
}

// What options allow one another, once all are read.
bool CheckTogether(const Given& given, const CommandLine* parsed, std::string* error) {
    if (!CheckPrintingMode(given, parsed, error)) return false;
    // The printing check has already limited these two modes to their companions, and the rules
    // below are about playing a game.
    if (parsed->mode == CommandLine::Mode::Verify || parsed->mode == CommandLine::Mode::ShareLink)
        return true;
    const bool headless = parsed->mode == CommandLine::Mode::Headless;
    // The table lets these three run anywhere, so their tie to --video is checked here. Without
    // this, "--video-scale 2" in a window would be accepted and do nothing in the checks below.
    for (const char* video_only : {"--video-scale", "--video-hold", "--video-exact"}) {
        if (given.contains(video_only) && !given.contains("--video")) {
            *error = std::string(video_only) + " works only with --video";
            return false;
        }
    }
    if (given.contains("--speed") && parsed->unpaced) {
        *error = "--speed paces the ticks, --unpaced leaves them unpaced: give one of them";
        return false;
    }
    // Both would supply the run's input. A level of 0 means that no --demo was given.
    if (parsed->demo_level != 0 && !parsed->replay_path.empty()) {
        *error = "--demo plays a route of its own, not with --replay";
        return false;
    }
    // Goes in table order, so with several misplaced options the first row of the table is the one
    // reported.
    for (const Option& option : Options()) {
        if (!given.contains(option.name)) continue;
        // Without a window the speed is only the video's frame rate.
        bool window_only =
            option.runs == Option::Runs::Window ||
            (option.name == std::string_view("--speed") && !given.contains("--video"));
        // "--headless --speed 30" is refused as a window option; adding --video makes the same
        // speed acceptable.
        if (headless && window_only) {
            *error = std::string(option.name) + " is for the desktop window, not with --headless";
            return false;
        }
        if (!headless && option.runs == Option::Runs::Headless) {
            *error = std::string(option.name) + " works only with --headless";
            return false;
        }
    }
    // With no window there is no keyboard to play from, so the input has to come from a file or a
    // built-in route.
    if (headless && parsed->replay_path.empty() && parsed->demo_level == 0) {
        *error = "--headless needs --replay FILE or --demo [LEVEL]";
        return false;
    }
    return true;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CommandLine* command_line,
                      std::string* error, unsigned build) {
    // Filled apart from the caller's struct, which is written only after every check has passed;
    // on failure it keeps what it held.
    CommandLine parsed;
    // Holds views of the texts in argv, not copies, so argv has to stay unchanged during the call.
    Given given;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // The whole argument must match a name, so "--speed=30" is an unknown option. A lone "-"
        // is called an unexpected argument instead, hence the test on its size.
        const Option* option = FindOption(argument);
        if (option == nullptr) {
            *error =
                (argument.substr(0, 1) == "-" && argument.size() > 1 ? "unknown option '"
                                                                     : "unexpected argument '") +
                std::string(argument) + "'";
            return false;
        }
        // An option for Linux alone has builds 1; for the Windows program, 2, the AND gives 0 and
        // it is refused. The message relies on the table having no row for Windows alone.
        if ((option->builds & build) == 0) {
            *error = std::string(argument) + " is for the Linux program only";
            return false;
        }
        // Two arguments are the program's name and this option, so anything before or after it is
        // refused.
        if (option->runs == Option::Runs::Alone && argc != 2) {
            *error = std::string(argument) + " takes no other options";
            return false;
        }
        // insert reports false for a name already in the set, so a repeated option is an error and
        // the later value does not win silently.
        if (!given.insert(argument).second) {
            *error = std::string(argument) + " is given twice";
            return false;
        }
        std::string_view value;
        // TakeValue may move i past the value. The row's function runs only if a value was found,
        // and whichever of the two fails has set the error.
        if (!TakeValue(argc, argv, &i, *option, &value, error) ||
            !option->take(value, &parsed, error))
            return false;
    }
    if (!CheckTogether(given, &parsed, error)) return false;
    *command_line = parsed;
    return true;
}

std::string HelpText() {
    // The usage lines here are written by hand, so a new option has to be added to them as well as
    // to the table. The option lists below come from the table and end in a line break of their
    // own. They are asked for the Linux rows whatever program calls.
    return std::string(
               "Usage:\n"
               "  velkor2 [--speed N | --unpaced] [--scale N] [--record FILE] [--replay FILE]\n"
               "          [--trace FILE|-]\n"
               "  velkor2 --demo [LEVEL] [--speed N | --unpaced] [--scale N] [--record FILE]\n"
               "          [--trace FILE|-]\n"
               "  velkor2 --headless (--replay FILE | --demo [LEVEL]) [--trace FILE|-]\n"
               "          [--shots DIR] [--timedemo] [--video OUT [--video-scale N]\n"
               "          [--video-hold SECONDS] [--video-exact] [--speed N]]\n"
               "  velkor2 --verify REPLAY [--trace FILE]\n"
               "  velkor2 --share-link REPLAY [--page URL]\n"
               "  velkor2 --help | --version\n"
               "\n"
               "Steer the ball up the scrolling course, past the moving blocks, into the goal\n"
               "before the clock runs out.\n"
               "\n"
               "Keys:\n"
               "  Enter            start a run\n"
               "  arrow keys       steer (the keypad too, with Num Lock on)\n"
               "  Z, X             the game's two other keys\n"
               "  P, Pause         pause and resume\n"
               "  F2               the options (also from the pause): speed, start scale,\n"
               "                   fullscreen, keys, menu language; saved as changed\n"
               "  F11, Alt+Enter   fullscreen on and off\n"
               "  F12              save the picture as a PNG in the pictures folder\n"
               "  F10, Alt+letter  open the menu; then the underlined letter chooses (in\n"
               "                   fullscreen too: the bar shows while the menu is open)\n"
               "\n"
               "Menus:\n"
               "  FILE      リセット (R) a fresh course, 終了 (S) quit\n"
               "  難易度    レベル１, レベル２, レベル３ (1, 2, 3): the level\n"
               "  In English (--lang en, or language=en in the settings): File, Reset,\n"
               "  Quit, Difficulty, Level 1 to 3, with the same letters.\n"
               "\n"
               "Your own keys: in settings.ini, [keys] binds a game key (up, down, left,\n"
               "right, start, x, z) to another key by its name, e.g. up=w, start=space,\n"
               "or to a pad's button by pad: and SDL's name of it (a, b, x, y, back, guide,\n"
               "start, leftstick, rightstick, leftshoulder, rightshoulder, dpup, dpdown,\n"
               "dpleft, dpright), several apart by spaces: x=KP_8 pad:b. The game hears its\n"
               "own key, so a recording replays the same everywhere.\n"
               "\n"
               "Gamepad (any controller SDL 2 knows, plugged in at any time):\n"
               "  d-pad, left stick  steer as the arrow keys (the stick past half way)\n"
               "  A, Start           Enter\n"
               "  right shoulder     X (fast scroll)\n"
               "  left shoulder      Z (drift)\n"
               "  (a button bound in [keys] plays its game key instead)\n"
               "\n"
               "In a window (the default):\n") +
           OptionsHelp(LINUX_PROGRAM, Option::Section::Window) +
           "  The window remembers its scale, fullscreen and speed in\n"
           "  $XDG_CONFIG_HOME/velkor2/settings.ini; the options given are for this\n"
           "  start only and are never saved.\n"
           "\n"
           "Without a window:\n" +
           OptionsHelp(LINUX_PROGRAM, Option::Section::NoWindow) + "\n" +
           OptionsHelp(LINUX_PROGRAM, Option::Section::About) +
           "\n"
           "Exit status: 0 when the game ends normally, 2 for a usage error or a replay file\n"
           "that does not parse, 1 when the program cannot run (no display, an output file\n"
           "that cannot be written), 141 when the reader of standard output or of an\n"
           "output's pipe goes away, 128 plus the signal's number when a signal interrupts a\n"
           "headless run. In a window a signal closes the game as the close box does.\n";
}
