// The replay file: parsed whole, from its bytes, before anything runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "events/input_event.h"

struct ReplayEvent {
    std::uint32_t tick;  // T at or after which the event enters the queue
    InputEvent event;
};

struct Replay {
    std::vector<ReplayEvent> events;  // in file order
};

// Parses the bytes of a replay file. On a fault returns false and sets *error to
// "FILE:LINE: reason" for the first bad line, file_name standing for FILE.
bool ParseReplay(std::string_view bytes, std::string_view file_name, Replay* replay,
                 std::string* error);

// Writes a replay in the file's format, one event a line; ParseReplay reads it back unchanged.
std::string FormatReplay(const Replay& replay);

// Reads and parses a replay file; errors as ParseReplay, or a one-line read failure.
bool LoadReplay(const std::string& path, Replay* replay, std::string* error);
