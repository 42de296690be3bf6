// The replay file: read line by line, as it streams in, before anything runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "events/input_event.h"
#include "replay/sha256.h"

struct ReplayEvent {
    std::uint32_t tick;  // T at or after which the event enters the queue
    InputEvent event;
};
// Hours of play are millions of events: each costs its record and no more.
static_assert(sizeof(ReplayEvent) == 12);

// Far beyond hours of play, and within what memory holds: 64 million events are 800 MB.
constexpr std::size_t MAX_REPLAY_EVENTS = 64000000;

// The wall-clock time at which live input arrived, for one tick that had some.
struct LiveTime {
    std::uint32_t tick;
    std::uint32_t milliseconds;  // after the first live input of the recording
};

// How a recording was made, in comment lines that every reader skips: the format stays version 1.
// Each is empty (0) when the file does not say.
struct RecordingNotes {
    std::string program;               // "velkor2 VERSION"
    std::string host;                  // "gtk", "web", "windows"
    int speed = 0;                     // loop ticks a second; 0 unpaced or not said
    std::vector<LiveTime> live_times;  // in tick order
};

struct Replay {
    // In file order; a deque grows a block at a time, never to twice what it holds.
    std::deque<ReplayEvent> events;
    RecordingNotes notes;
};

// Reads a replay a piece at a time, in any pieces; what it keeps of the file is the events and
// at most one line. Faults are "FILE:LINE: reason" for the first bad line, file_name standing
// for FILE.
class ReplayReader {
  public:
    ReplayReader(std::string_view file_name, Replay* replay,
                 std::size_t max_events = MAX_REPLAY_EVENTS);
    // The next bytes of the file; false at the first fault.
    bool Feed(std::string_view bytes);
    // The file has ended; false at a fault in its last line, or when it was empty.
    bool End();
    const std::string& error() const { return error_; }

  private:
    bool TakeLine(std::string_view line, bool has_lf);
    bool Fail(const std::string& reason);

    std::string file_name_;
    Replay* replay_;
    std::size_t max_events_;
    std::string pending_;                   // the line so far, when a piece ended inside it
    std::vector<std::string_view> fields_;  // the line's, kept to spare an allocation a line
    std::size_t line_number_ = 0;
    std::uint32_t previous_tick_ = 0;
    bool started_ = false;
    bool failed_ = false;
    std::string error_;
};

// Parses the bytes of a whole replay file, as ReplayReader does.
bool ParseReplay(std::string_view bytes, std::string_view file_name, Replay* replay,
                 std::string* error);

// Writes a replay in the file's format, one event a line, its notes as comments before the
// events (a live time just before its tick's events); ParseReplay reads it back unchanged.
std::string FormatReplay(const Replay& replay);
// Its pieces, for a recording written as it grows: the first line with the notes that lead the
// events (all but the live times), one event's line, one live time's line.
std::string FormatHead(const RecordingNotes& notes);
void AppendEventLine(const ReplayEvent& event, std::string* text);
void AppendLiveLine(const LiveTime& live, std::string* text);

// Reads and parses a replay file; errors as ReplayReader, or a one-line read failure. A digest,
// when given, takes in the very bytes that were parsed.
bool LoadReplay(const std::string& path, Replay* replay, std::string* error,
                Sha256* digest = nullptr);
