// Whether a run's input came in real time: the recording's wall-clock times of live input
// against its ticks at the speed it says. Times can be forged; this tells a run played live
// from one played slowly, frame by frame or by a tool that wrote no times, nothing more.
#pragma once

#include "records/run_result.h"
#include "replay/replay_file.h"

// Input may come this much ahead of the ticks' real time since the first input of the run:
// a late loop catches up in a burst of ticks that came in less time.
constexpr int LIVE_EARLY_MILLISECONDS = 250;
// Between two inputs the ticks may lag real time by this much (a stalled loop), not a pause.
constexpr int LIVE_LATE_MILLISECONDS = 1000;

// True when the recording is paced, every tick of the run that holds input has its time, and
// the times keep to the ticks within the margins above.
bool PlayedLive(const Replay& replay, const RunResult& run);
