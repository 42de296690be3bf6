// The desktop window host, made by the GTK library; main only asks for one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "records/run_watch.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"
#include "replay/trace_sink.h"
#include "winapi/host.h"

struct GtkHostOptions {
    bool unpaced = false;            // ticks as fast as the machine allows
    int speed = 0;                   // ticks a second; 0: as the settings say, else 60
    int scale = 0;                   // starting magnification; 0: as the settings say, else
                                     // the largest whose window fits the screen
    std::string language;            // the menu's, "ja" or "en"; empty: as the settings say
    Replay* replay = nullptr;        // played first, and let go as it plays; then the keyboard
    Recorder* recorder = nullptr;    // what entered the queue; nullptr: nothing recorded
    bool recording_written = false;  // the recorder has a file, completed at the end
    // The game's runs, watched as the trace is: each one is kept among the player's records,
    // in $XDG_DATA_HOME/velkor2/records, with the recorder's input. nullptr: none kept.
    RunWatch* runs = nullptr;
    TraceSink* trace = nullptr;  // nullptr: no trace
    // Called when the display goes away under the game, with its name; returns the exit status.
    // Empty: the window system's own ending.
    std::function<int(const std::string& display)> display_lost;
};

// nullptr with *error set (one line, no trailing newline) when no window can be shown. What the
// options point to must outlive the host. The window's settings are read here and written back
// when the window closes; a settings file that cannot be read is said on standard error and
// left as it is.
std::unique_ptr<Host> CreateGtkHost(const GtkHostOptions& options, std::string* error);
