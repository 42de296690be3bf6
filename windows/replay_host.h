// Replays, recordings and traces on the real Win32 loop, installed only when one is asked for:
// plain play runs the game's window procedure alone, as it always did.
#pragma once

#include <optional>
#include <string>

#include "cli/output_file.h"
#include "records/run_watch.h"
#include "replay/replay_file.h"
#include "replay/trace_sink.h"

struct HostOptions {
    std::optional<Replay> replay;
    bool headless = false;         // close the window after the replay's last event
    int speed = 0;                 // the loop's ticks a second; 0 unpaced
    TraceSink* trace = nullptr;    // nullptr: no trace
    OutputFile* record = nullptr;  // nullptr: no recording
    RunWatch* runs = nullptr;      // nullptr: no results
};

// Before WinMain: watches for the game's window, to stand between it and its procedure.
void InstallReplayHost(HostOptions options);
// After WinMain returned 0: completes the outputs; false with a one-line reason.
bool FinishReplayHost(std::string* error);
// The idle loop is about to send its tick.
void NoteLoopTick();
