// The recording: every event that entered the queue, with the tick it entered at, kept and
// written as a replay file while the game runs, completed when it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/output_file.h"
#include "events/input_event.h"
#include "replay/replay_file.h"

class Recorder {
  public:
    // Without a file (nullptr) the recording is only kept.
    explicit Recorder(OutputFile* file) : file_(file) {}
    // What made the recording, for its comment lines: the program's version; the host and the
    // loop's ticks a second (0 unpaced). Both before the first event.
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
    // Writes the rest of the replay and completes the file; false with a one-line reason.
    bool Finish(std::string* error);

  private:
    // Writes what can no longer change: all of it once the game has ended.
    void WriteReady(bool ended);

    OutputFile* file_;
    Replay recorded_;
    std::int64_t first_live_ = -1;  // the steady clock at the first live input
    bool head_written_ = false;
    std::size_t events_written_ = 0;
    std::size_t live_times_written_ = 0;
    std::string lines_;  // written, not yet handed to the file
};
