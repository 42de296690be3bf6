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
    // What made the recording, for its comment lines: the program's version; the host and the
    // loop's ticks a second (0 unpaced).
    void NameProgram(const std::string& version);
    void DescribeHost(const std::string& host, int speed);
    // An event that a replay brought.
    void Add(std::int64_t loop_ticks, const InputEvent& event);
    // An event that came live, read off a steady clock in milliseconds as it entered the queue.
    void AddLive(std::int64_t loop_ticks, const InputEvent& event,
                 std::int64_t steady_milliseconds);
    const Replay& Recorded() const { return recorded_; }
    // What was recorded so far, as a replay file.
    std::string Text() const { return FormatReplay(recorded_); }
    // Writes the replay and completes the file; false with a one-line reason.
    bool Finish(std::string* error);

  private:
    OutputFile* file_;
    Replay recorded_;
    std::int64_t first_live_ = -1;  // the steady clock at the first live input
};
