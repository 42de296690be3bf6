// The desktop window backend, made by the desktop library; main only asks for one.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/replay_file.h"

struct DesktopOptions {
    bool unpaced = false;          // ticks as fast as the machine allows
    int scale = 1;                 // whole-pixel magnification, 1..4
    std::string record_path;       // empty: no recording
    std::string trace_path;        // empty: no trace; "-" standard output
    std::optional<Replay> replay;  // played first; the keyboard takes over after its last event
};

// nullptr with *error set (one line, no trailing newline) when no window can be shown.
std::unique_ptr<Backend> CreateDesktopBackend(const DesktopOptions& options, std::string* error);
