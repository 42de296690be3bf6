// The recording: every event that entered the queue, with the tick it entered at, written as a
// replay file while the game runs and completed when it ends.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "cli/output_file.h"
#include "events/input_event.h"
#include "replay/replay_file.h"

class Recorder {
  public:
    // Without a file (nullptr) the recording is kept as text, for Text().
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
    // What was recorded so far, as a replay file; for a recording kept as text.
    std::string Text() const;
    // Writes the rest of the replay and completes the file; false with a one-line reason.
    bool Finish(std::string* error);

  private:
    void Begin();
    void Put(const ReplayEvent& event);
    void PutHeld();
    void Spill();

    OutputFile* file_;
    RecordingNotes notes_;
    bool begun_ = false;
    // Written lines not yet in the file; without a file, the pieces before them.
    std::string text_;
    std::vector<std::string> pieces_;
    // A tick's live time goes ahead of all its events: until that tick has its time or the
    // next tick begins, its events wait here.
    std::deque<ReplayEvent> held_;
    std::int64_t live_tick_ = -1;   // the last tick given a live time
    std::int64_t first_live_ = -1;  // the steady clock at the first live input
};
