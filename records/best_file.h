// A kept run as one line, and a best's file: the recording up to the run's goal with that line,
// a plain replay that every reader plays. Apart from the folder, for the page, which keeps its
// records in the browser.
#pragma once

#include <cstdint>
#include <string>

#include "records/run_result.h"
#include "replay/replay_file.h"

constexpr const char* BEST_NOTE = "# best ";

struct KeptRun {
    RunResult result;  // where its input lay (first_tick, last_tick) is not kept
    bool live = false;
    int speed = 0;     // loop ticks a second it was played at; 0 unpaced
    std::string date;  // UTC, as 2026-12-26T05:30:00Z
};

// A time in seconds since 1970 in UTC, as a kept run's date; and now.
std::string UtcDate(std::int64_t seconds);
std::string DateNow();
// DATE LEVEL OUTCOME TICKS CLOCK fresh|continued live|played SPEED, with its newline.
std::string RunFileLine(const KeptRun& run);
// `recording` holds at least the run's input; the run's own line follows the header.
std::string BestFileText(const KeptRun& run, const Replay& recording);
