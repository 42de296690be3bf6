/*
 * Holds one row for each option and the functions that turn its text into a field of CommandLine.
 * The parser finds a row by name, checks where it may be used, and calls its take function, which
 * stores the value or gives a reason and returns false. ParseDigit and ParseWhole only judge the
 * text; their callers word the error. A take function sees one value and no other options, so
 * rules between options belong to the parser. OptionsHelp prints the same rows, which keeps the
 * listed options and the accepted ones alike.
 */
#include "cli/option_table.h"

#include <algorithm>

#include "cli/command_line.h"
#include "pacing/tick_schedule.h"

namespace {

// Where the help text starts, counted from the left edge with the two leading spaces.
constexpr std::size_t HELP_COLUMN = 19;
// The row's help text states this limit and the default in words of its own, so a change here
// needs one there.
constexpr int MAX_VIDEO_HOLD = 60;

// One digit from 1 to `highest`.
bool ParseDigit(std::string_view text, int highest, int* value) {
    // With highest 3, "0", "4" and "12" all fail. The sum '0' + highest is one character only
    // while highest is at most 9. The value is written on success alone.
    if (text.size() != 1 || text[0] < '1' || text[0] > '0' + highest) return false;
    *value = text[0] - '0';
    return true;
}

// Decimal digits only, no sign and no leading zero, at most `highest`.
bool ParseWhole(std::string_view text, int highest, int* value) {
    // "0" itself passes; "007" does not, and neither does an empty text.
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
        // Tested after each digit, which also rules out overflow: with a limit of 60 the number is
        // at most 60 before the next step, so it never exceeds 609. "61" goes 6, then 61, and
        // fails.
        if (number > highest) return false;
    }
    *value = number;
    return true;
}

// A whole number of pixels from 1 to 4, as --scale and --video-scale take it.
bool ParseScale(std::string_view flag, std::string_view text, int* scale, std::string* error) {
    // The flag's name is passed in only for the message, since two options share this rule.
    if (ParseDigit(text, 4, scale)) return true;
    *error = std::string(flag) + " must be 1, 2, 3 or 4, not '" + std::string(text) + "'";
    return false;
}

// Within the pacing's range.
bool ParseSpeed(std::string_view text, int* speed, std::string* error) {
    // ParseWhole has no lower limit, so the number waits here until the minimum is checked too; a
    // speed that is too low never reaches the caller's field.
    int value = 0;
    if (ParseWhole(text, MAX_TICKS_PER_SECOND, &value) && value >= MIN_TICKS_PER_SECOND) {
        *speed = value;
        return true;
    }
    *error = "--speed must be a whole number from " + std::to_string(MIN_TICKS_PER_SECOND) +
             " to " + std::to_string(MAX_TICKS_PER_SECOND) + ", not '" + std::string(text) + "'";
    return false;
}

// Whole seconds from 0 to 60, as --video-hold takes them.
bool TakeHold(std::string_view text, CommandLine* parsed, std::string* error) {
    // Zero is a valid hold, so ParseWhole's range fits as it is and can write straight into the
    // field. When refused, the field keeps its default of 2.
    if (ParseWhole(text, MAX_VIDEO_HOLD, &parsed->video_hold)) return true;
    *error = "--video-hold must be a whole number of seconds from 0 to " +
             std::to_string(MAX_VIDEO_HOLD) + ", not '" + std::string(text) + "'";
    return false;
}

// A level left out arrives here as the "1" of the row's needs, so it takes the same path as a
// typed one.
bool TakeDemoLevel(std::string_view text, CommandLine* parsed, std::string* error) {
    if (ParseDigit(text, 3, &parsed->demo_level)) return true;
    *error = "--demo LEVEL must be 1, 2 or 3, not '" + std::string(text) + "'";
    return false;
}

// The field is a template argument because take is a plain function pointer and cannot carry one:
// each field gets a function of its own. Any text is accepted, so whether a file can be opened is
// not known until later.
template <std::string CommandLine::*FIELD>
bool TakeText(std::string_view text, CommandLine* parsed, std::string*) {
    // The string copies the characters, so the result does not depend on argv afterwards.
    parsed->*FIELD = text;
    return true;
}

template <bool CommandLine::*FIELD>
bool TakeFlag(std::string_view, CommandLine* parsed, std::string*) {
    // The value is ignored: a flag's row has no argument, and TakeValue leaves it empty.
    parsed->*FIELD = true;
    return true;
}

// A mode that works on one replay file.
template <CommandLine::Mode MODE>
bool TakeReplayMode(std::string_view text, CommandLine* parsed, std::string*) {
    // The file goes into the same field as --replay's, so a filled replay_path alone does not tell
    // that --replay was given.
    parsed->mode = MODE;
    parsed->replay_path = text;
    return true;
}

template <CommandLine::Mode MODE>
bool TakeMode(std::string_view, CommandLine* parsed, std::string*) {
    parsed->mode = MODE;
    return true;
}

using Runs = Option::Runs;
using Section = Option::Section;

// Each row follows the order of Option's fields: name, argument, needs, builds, runs, section,
// help, take. A null argument makes a flag, and one that starts with a bracket is optional, with
// needs as its value. Rows are listed in --help in this order within their section. The lambdas
// capture nothing, which is what lets them stand as function pointers.
const Option OPTIONS[] = {
    {"--speed", "N", "a number N", EVERY_BUILD, Runs::Either, Section::Window,
     "N game ticks a second, from 10 to 1000 (default 60), whatever\n"
     "the display's refresh; with --video, the ticks a second that\n"
     "it shows",
     [](std::string_view text, CommandLine* parsed, std::string* error) {
         return ParseSpeed(text, &parsed->speed, error);
     }},
    {"--unpaced", nullptr, nullptr, EVERY_BUILD, Runs::Window, Section::Window,
     "tick as fast as the machine allows, as the original did", TakeFlag<&CommandLine::unpaced>},
    {"--scale", "N", "a number N", LINUX_PROGRAM, Runs::Window, Section::Window,
     "start with the picture N times larger, N from 1 to 4 (default:\n"
     "the largest that fits the screen); any window size works",
     [](std::string_view text, CommandLine* parsed, std::string* error) {
         return ParseScale("--scale", text, &parsed->scale, error);
     }},
    {"--record", "FILE", "a FILE", EVERY_BUILD, Runs::Window, Section::Window,
     "when the game ends, write every input as a replay file", TakeText<&CommandLine::record_path>},
    {"--replay", "FILE", "a FILE", EVERY_BUILD, Runs::Either, Section::Window,
     "play a replay file back; after its last event the keyboard\n"
     "takes over",
     TakeText<&CommandLine::replay_path>},
    {"--demo", "[LEVEL]", "1", LINUX_PROGRAM, Runs::Either, Section::Window,
     "play the built-in shortest route through LEVEL (1 to 3,\n"
     "1 when not given); then the keyboard takes over",
     TakeDemoLevel},
    {"--lang", "LANG", "a language LANG", LINUX_PROGRAM, Runs::Window, Section::Window,
     "the menu in English (en) or Japanese (ja, the default); the\n"
     "game's picture is the same in both",
     [](std::string_view text, CommandLine* parsed, std::string* error) {
         // An exact comparison, so "EN" is refused. Checked before storing, because an empty
         // language means that the settings decide.
         if (text != "en" && text != "ja") {
             *error = "--lang must be en or ja, not '" + std::string(text) + "'";
             return false;
         }
         parsed->language = text;
         return true;
     }},
    {"--headless", nullptr, nullptr, EVERY_BUILD, Runs::Either, Section::NoWindow,
     "run the replay given with --replay, or the route of --demo, as\n"
     "fast as possible, then close the game",
     TakeMode<CommandLine::Mode::Headless>},
    {"--trace", "FILE|-", "a FILE or -", EVERY_BUILD, Runs::Either, Section::NoWindow,
     "write a JSON line of the game state after each activation,\n"
     "key press, command, tick and paint; - for standard output;\n"
     "in a window too, to check a recording against the live game",
     TakeText<&CommandLine::trace_path>},
    {"--shots", "DIR", "a folder DIR", LINUX_PROGRAM, Runs::Headless, Section::NoWindow,
     "write the window's picture to DIR/shot-0001.png, shot-0002.png,\n"
     "... at each shot event of the replay; DIR must exist",
     TakeText<&CommandLine::shots_folder>},
    {"--timedemo", nullptr, nullptr, LINUX_PROGRAM, Runs::Headless, Section::NoWindow,
     "at the end, print the ticks, the paints, the seconds taken, the\n"
     "paints per second and the ticks per second on standard error",
     TakeFlag<&CommandLine::timedemo>},
    {"--video", "OUT", "a file OUT", LINUX_PROGRAM, Runs::Headless, Section::NoWindow,
     "write the run as a video, one frame per tick; OUT ends in .gif\n"
     "or .mkv (every pixel exact), .webm (VP9) or .mp4 (H.264), both\n"
     "4:2:0, which every player plays",
     TakeText<&CommandLine::video_path>},
    {"--video-scale", "N", "a number N", LINUX_PROGRAM, Runs::Either, Section::NoWindow,
     "make the video N times larger, N from 1 to 4 (default 1; for\n"
     "4:2:0 2 or 4, default 2, so that each game pixel stays whole)",
     [](std::string_view text, CommandLine* parsed, std::string* error) {
         // Without the option the field stays 0, which ParseScale never yields, so 0 can mean the
         // format's own scale.
         return ParseScale("--video-scale", text, &parsed->video_scale, error);
     }},
    {"--video-hold", "SECONDS", "a number SECONDS", LINUX_PROGRAM, Runs::Either, Section::NoWindow,
     "show the video's last picture SECONDS more, 0 to 60 (default 2)", TakeHold},
    {"--video-exact", nullptr, nullptr, LINUX_PROGRAM, Runs::Either, Section::NoWindow,
     ".webm and .mp4 in full colour (4:4:4) at any scale, which few\n"
     "players play",
     TakeFlag<&CommandLine::video_exact>},
    {"--verify", "REPLAY", "a REPLAY", EVERY_BUILD, Runs::Either, Section::NoWindow,
     "play REPLAY without a picture and print a JSON line for each\n"
     "run in it: level, outcome, ticks, clock left, fresh course,\n"
     "live play and the file's SHA-256",
     TakeReplayMode<CommandLine::Mode::Verify>},
    {"--share-link", "REPLAY", "a REPLAY", EVERY_BUILD, Runs::Either, Section::NoWindow,
     "print a link that plays REPLAY in the page: the file deflated in\n"
     "the link's fragment, which no server sees",
     TakeReplayMode<CommandLine::Mode::ShareLink>},
    {"--page", "URL", "a URL", EVERY_BUILD, Runs::Either, Section::NoWindow,
     "with --share-link: the page's address (default index.html, a\n"
     "link beside the page)",
     TakeText<&CommandLine::page>},
    {"--help", nullptr, nullptr, EVERY_BUILD, Runs::Alone, Section::About, "show this help",
     TakeMode<CommandLine::Mode::Help>},
    {"--version", nullptr, nullptr, EVERY_BUILD, Runs::Alone, Section::About,
     "show the program's version", TakeMode<CommandLine::Mode::Version>},
};

}  // namespace

// A view of the table itself, which lasts as long as the program; nothing is copied.
std::span<const Option> Options() {
    return OPTIONS;
}

const Option* FindOption(std::string_view name) {
    // The name is a string_view, so == compares the characters, not the pointers. The match is on
    // the full name: "--video" does not find "--video-scale".
    auto row = std::find_if(std::begin(OPTIONS), std::end(OPTIONS),
                            [name](const Option& option) { return name == option.name; });
    return row == std::end(OPTIONS) ? nullptr : row;
}

std::string OptionsHelp(unsigned build, Option::Section section) {
    std::string help;
    for (const Option& option : OPTIONS) {
        // Rows of other programs are left out, so the help does not offer what the parser would
        // refuse for that build.
        if ((option.builds & build) == 0 || option.section != section) continue;
        std::string head = std::string("  ") + option.name;
        if (option.argument != nullptr) head += std::string(" ") + option.argument;
        // Pads to the column, but leaves at least one space. "  --speed N" has 11 characters and
        // grows to 19; "  --video-hold SECONDS" has 22, so it becomes 23 and its text starts four
        // columns further right.
        head.resize(std::max(head.size() + 1, HELP_COLUMN), ' ');
        help += head;
        for (char c : std::string_view(option.help)) {
            help += c;
            // Lines after the first have no option name before them, so they get the whole column
            // in spaces.
            if (c == '\n') help += std::string(HELP_COLUMN, ' ');
        }
        help += '\n';
    }
    return help;
}
