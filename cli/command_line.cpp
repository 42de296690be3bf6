#include "cli/command_line.h"

#include <string_view>

#include "pacing/tick_schedule.h"

namespace {

constexpr int MAX_VIDEO_HOLD = 60;

bool TakeValue(int argc, const char* const* argv, int* index, std::string_view flag,
               const char* what, std::string* value, std::string* error) {
    if (!value->empty()) {
        *error = std::string(flag) + " is given twice";
        return false;
    }
    std::string_view next = *index + 1 < argc ? argv[*index + 1] : "";
    if (next.empty() || next.substr(0, 2) == "--") {
        *error = std::string(flag) + " needs " + what;
        return false;
    }
    *value = next;
    ++*index;
    return true;
}

bool SetOnce(bool* seen, std::string_view flag, std::string* error) {
    if (*seen) {
        *error = std::string(flag) + " is given twice";
        return false;
    }
    *seen = true;
    return true;
}

// A whole number of pixels from 1 to 4, as --scale and --video-scale take it.
bool ParseScale(std::string_view flag, const std::string& text, int* scale, std::string* error) {
    if (text.size() != 1 || text[0] < '1' || text[0] > '4') {
        *error = std::string(flag) + " must be 1, 2, 3 or 4, not '" + text + "'";
        return false;
    }
    *scale = text[0] - '0';
    return true;
}

// Decimal digits only, no sign or leading zero, within the pacing's range.
bool ParseSpeed(const std::string& text, int* speed) {
    if (text.empty() || text.size() > 4 || text[0] == '0') return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < MIN_TICKS_PER_SECOND || value > MAX_TICKS_PER_SECOND) return false;
    *speed = value;
    return true;
}

// Whole seconds from 0 to 60, as --video-hold takes them.
bool ParseHold(const std::string& text, int* seconds) {
    if (text.empty() || text.size() > 2 || (text.size() == 2 && text[0] == '0')) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > MAX_VIDEO_HOLD) return false;
    *seconds = value;
    return true;
}

// --demo with its optional LEVEL, 1 when none follows.
bool TakeDemoLevel(int argc, const char* const* argv, int* index, int* level, std::string* error) {
    if (*level != 0) {
        *error = "--demo is given twice";
        return false;
    }
    *level = 1;
    std::string_view next = *index + 1 < argc ? argv[*index + 1] : "--";
    if (next.substr(0, 2) == "--") return true;
    ++*index;
    if (next.size() != 1 || next[0] < '1' || next[0] > '3') {
        *error = "--demo LEVEL must be 1, 2 or 3, not '" + std::string(next) + "'";
        return false;
    }
    *level = next[0] - '0';
    return true;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CommandLine* command_line,
                      std::string* error) {
    CommandLine parsed;
    bool headless = false;
    std::string scale;
    std::string video_scale;
    std::string speed;
    std::string video_hold;
    bool video_exact = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--help" || argument == "--version") {
            if (argc != 2) {
                *error = std::string(argument) + " takes no other options";
                return false;
            }
            parsed.mode =
                argument == "--help" ? CommandLine::Mode::Help : CommandLine::Mode::Version;
            *command_line = parsed;
            return true;
        }
        bool ok = true;
        if (argument == "--headless")
            ok = SetOnce(&headless, argument, error);
        else if (argument == "--unpaced")
            ok = SetOnce(&parsed.unpaced, argument, error);
        else if (argument == "--timedemo")
            ok = SetOnce(&parsed.timedemo, argument, error);
        else if (argument == "--scale")
            ok = TakeValue(argc, argv, &i, argument, "a number N", &scale, error);
        else if (argument == "--speed")
            ok = TakeValue(argc, argv, &i, argument, "a number N", &speed, error);
        else if (argument == "--record")
            ok = TakeValue(argc, argv, &i, argument, "a FILE", &parsed.record_path, error);
        else if (argument == "--replay")
            ok = TakeValue(argc, argv, &i, argument, "a FILE", &parsed.replay_path, error);
        else if (argument == "--demo")
            ok = TakeDemoLevel(argc, argv, &i, &parsed.demo_level, error);
        else if (argument == "--trace")
            ok = TakeValue(argc, argv, &i, argument, "a FILE or -", &parsed.trace_path, error);
        else if (argument == "--shots")
            ok = TakeValue(argc, argv, &i, argument, "a folder DIR", &parsed.shots_folder, error);
        else if (argument == "--video")
            ok = TakeValue(argc, argv, &i, argument, "a file OUT", &parsed.video_path, error);
        else if (argument == "--video-scale")
            ok = TakeValue(argc, argv, &i, argument, "a number N", &video_scale, error);
        else if (argument == "--video-hold")
            ok = TakeValue(argc, argv, &i, argument, "a number SECONDS", &video_hold, error);
        else if (argument == "--video-exact")
            ok = SetOnce(&video_exact, argument, error);
        else if (argument.substr(0, 1) == "-" && argument.size() > 1) {
            *error = "unknown option '" + std::string(argument) + "'";
            return false;
        } else {
            *error = "unexpected argument '" + std::string(argument) + "'";
            return false;
        }
        if (!ok) return false;
    }

    if (!scale.empty() && !ParseScale("--scale", scale, &parsed.scale, error)) return false;
    if (!video_scale.empty() &&
        !ParseScale("--video-scale", video_scale, &parsed.video_scale, error))
        return false;
    if (!video_hold.empty() && !ParseHold(video_hold, &parsed.video_hold)) {
        *error = "--video-hold must be a whole number of seconds from 0 to " +
                 std::to_string(MAX_VIDEO_HOLD) + ", not '" + video_hold + "'";
        return false;
    }
    parsed.video_exact = video_exact;
    const char* video_only = !video_scale.empty()  ? "--video-scale"
                             : !video_hold.empty() ? "--video-hold"
                             : video_exact         ? "--video-exact"
                                                   : nullptr;
    if (video_only != nullptr && parsed.video_path.empty()) {
        *error = std::string(video_only) + " works only with --video";
        return false;
    }
    if (!speed.empty() && !ParseSpeed(speed, &parsed.speed)) {
        *error = "--speed must be a whole number from " + std::to_string(MIN_TICKS_PER_SECOND) +
                 " to " + std::to_string(MAX_TICKS_PER_SECOND) + ", not '" + speed + "'";
        return false;
    }
    if (parsed.speed != 0 && parsed.unpaced) {
        *error = "--speed paces the ticks, --unpaced leaves them unpaced: give one of them";
        return false;
    }
    if (parsed.demo_level != 0 && !parsed.replay_path.empty()) {
        *error = "--demo plays a route of its own, not with --replay";
        return false;
    }
    if (headless) {
        parsed.mode = CommandLine::Mode::Headless;
        if (parsed.replay_path.empty() && parsed.demo_level == 0) {
            *error = "--headless needs --replay FILE or --demo [LEVEL]";
            return false;
        }
        // Without a window the speed is only the video's frame rate.
        const char* window_only = parsed.unpaced                                ? "--unpaced"
                                  : !speed.empty() && parsed.video_path.empty() ? "--speed"
                                  : !scale.empty()                              ? "--scale"
                                  : !parsed.record_path.empty()                 ? "--record"
                                                                                : nullptr;
        if (window_only != nullptr) {
            *error = std::string(window_only) + " is for the desktop window, not with --headless";
            return false;
        }
    } else {
        if (!parsed.shots_folder.empty()) {
            *error = "--shots works only with --headless";
            return false;
        }
        if (parsed.timedemo) {
            *error = "--timedemo works only with --headless";
            return false;
        }
        if (!parsed.video_path.empty()) {
            *error = "--video works only with --headless";
            return false;
        }
    }
    *command_line = parsed;
    return true;
}

const char* HelpText() {
    return "Usage:\n"
           "  velkor2 [--speed N | --unpaced] [--scale N] [--record FILE] [--replay FILE]\n"
           "          [--trace FILE|-]\n"
           "  velkor2 --demo [LEVEL] [--speed N | --unpaced] [--scale N] [--record FILE]\n"
           "          [--trace FILE|-]\n"
           "  velkor2 --headless (--replay FILE | --demo [LEVEL]) [--trace FILE|-] [--shots DIR]\n"
           "          [--timedemo] [--video OUT [--video-scale N] [--video-hold SECONDS]\n"
           "          [--video-exact] [--speed N]]\n"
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
           "  F11, Alt+Enter   fullscreen on and off\n"
           "  F12              save the picture as a PNG in the pictures folder\n"
           "  F10, Alt+letter  open the menu; then the underlined letter chooses\n"
           "\n"
           "Menus:\n"
           "  FILE      リセット (R) a fresh course, 終了 (S) quit\n"
           "  難易度    レベル１, レベル２, レベル３ (1, 2, 3): the level\n"
           "\n"
           "Gamepad (any controller SDL 2 knows, plugged in at any time):\n"
           "  d-pad, left stick  steer as the arrow keys (the stick past half way)\n"
           "  A, Start           Enter\n"
           "  right shoulder     X (fast scroll)\n"
           "  left shoulder      Z (drift)\n"
           "\n"
           "In a window (the default):\n"
           "  --speed N        N game ticks a second, from 10 to 1000 (default 60), whatever\n"
           "                   the display's refresh\n"
           "  --unpaced        tick as fast as the machine allows, as the original did\n"
           "  --scale N        start with the picture N times larger, N from 1 to 4 (default:\n"
           "                   the largest that fits the screen); any window size works\n"
           "  --record FILE    when the game ends, write every input as a replay file\n"
           "  --replay FILE    play a replay file back; after its last event the keyboard\n"
           "                   takes over\n"
           "  --demo [LEVEL]   play the built-in shortest route through LEVEL (1 to 3,\n"
           "                   1 when not given); then the keyboard takes over\n"
           "  The window remembers its scale, fullscreen and speed in\n"
           "  $XDG_CONFIG_HOME/velkor2/settings.ini; the options given win.\n"
           "\n"
           "Without a window:\n"
           "  --headless       run the replay given with --replay, or the route of --demo, as\n"
           "                   fast as possible, then close the game\n"
           "  --trace FILE     write a JSON line of the game state after each activation,\n"
           "                   key press, command, tick and paint; - for standard output;\n"
           "                   in a window too, to check a recording against the live game\n"
           "  --shots DIR      write the window's picture to DIR/shot-0001.png, shot-0002.png,\n"
           "                   ... at each shot event of the replay; DIR must exist\n"
           "  --timedemo       at the end, print the ticks, the paints, the seconds taken, the\n"
           "                   paints per second and the ticks per second on standard error\n"
           "  --video OUT      write the run as a video, one frame per tick; OUT ends in .gif\n"
           "                   or .mkv (every pixel exact), .webm (VP9) or .mp4 (H.264), both\n"
           "                   4:2:0, which every player plays\n"
           "  --video-scale N  make the video N times larger, N from 1 to 4 (default 1; for\n"
           "                   4:2:0 2 or 4, default 2, so that each game pixel stays whole)\n"
           "  --video-hold SECONDS\n"
           "                   show the last picture for SECONDS more, 0 to 60 (default 2)\n"
           "  --video-exact    .webm and .mp4 in full colour (4:4:4) at any scale, as few\n"
           "                   players but every pixel's colour\n"
           "  --speed N        with --video: the ticks a second it shows (60 unless given)\n"
           "\n"
           "  --help           show this help\n"
           "  --version        show the program's version\n"
           "\n"
           "Exit status: 0 when the game ends normally, 2 for a usage error or a replay file\n"
           "that does not parse, 1 when the program cannot run (no display, an output file\n"
           "that cannot be written), 128 plus the signal's number when a signal interrupts a\n"
           "headless run. In a window a signal closes the game as the close box does.\n";
}
