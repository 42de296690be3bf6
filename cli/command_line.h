// The Linux program's command line.
#pragma once

#include <string>

struct CommandLine {
    enum class Mode { Desktop, Headless, Verify, ShareLink, Help, Version };
    Mode mode = Mode::Desktop;
    bool unpaced = false;
    bool timedemo = false;            // headless: print the run's speed at the end
    int scale = 0;                    // whole-pixel magnification; 0 when not given
    int speed = 0;                    // ticks a second; 0 when not given
    std::string record_path;          // empty: no recording
    std::string replay_path;          // empty: no replay; --verify's and --share-link's replay too
    std::string page = "index.html";  // --share-link: the page's address
    std::string language;             // the menu's, "ja" or "en"; empty: as the settings say
    int demo_level = 0;               // 1 to 3: play that level's built-in route; 0: none
    std::string trace_path;           // empty: no trace; "-" standard output
    std::string shots_folder;         // empty: shots ignored
    std::string video_path;           // headless: empty, no video; its frame rate is the speed
    int video_scale = 0;              // 0 when not given: the format's own
    bool video_exact = false;         // WebM and MP4 in full colour (4:4:4) instead of 4:2:0
    int video_hold = 2;               // seconds the last picture stays after the run's last tick
};

// The programs that read a command line, as bits.
enum Builds : unsigned { LINUX_PROGRAM = 1, WINDOWS_EXE = 2, EVERY_BUILD = 3 };

// false with a one-line reason for a usage error. An option of another build is refused.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine* command_line,
                      std::string* error, unsigned build = LINUX_PROGRAM);

std::string HelpText();
