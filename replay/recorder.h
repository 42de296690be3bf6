// The recording: every event that entered the queue, with the tick it entered at, written as a
// replay file when the game ends.
#pragma once

#include <cstdint>
#include <string>

#include "cli/output_file.h"
#include "events/input_event.h"
#include "replay/replay_file.h"

class Recorder {
  public:
    explicit Recorder(OutputFile* file) : file_(file) {}
    void Add(std::int64_t loop_ticks, const InputEvent& event);
    // What was recorded so far, as a replay file.
    std::string Text() const { return FormatReplay(recorded_); }
    // Writes the replay and completes the file; false with a one-line reason.
    bool Finish(std::string* error);

  private:
    OutputFile* file_;
    Replay recorded_;
};
