/*
 * Turns handled messages into calls to the page's script: one for each ended run, and one whenever
 * the paint count changes, saying where the current run stands. Each message goes first to the run
 * watch and the ghost path; then TellEndedRuns hands over the results from index runs_told_ on, so
 * that none is told twice. GameEnded passes the end to the watch and tells what that adds.
 */
#include "hosts/web/page_records.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "records/best_file.h"
#include "records/live_check.h"

namespace {

// HEAP32 is indexed in 4-byte values, hence the shift: a path at byte 4096 with 6 values is
// elements 1024 to 1029. The slice is a copy, which the page can keep after the C++ vector is
// freed.
EM_JS(void, TellRunEnded,
      (int level, const char* outcome, double ticks, int clock_left, int fresh, int live, int speed,
       const char* date, const char* best_file, const std::int32_t* path, int path_values),
      {
          Module.velkor2RunEnded({
              level : level,
              outcome : UTF8ToString(outcome),
              ticks : ticks,
              clock_left : clock_left,
              fresh : fresh != 0,
              live : live != 0,
              speed : speed,
              date : UTF8ToString(date),
              replay : UTF8ToString(best_file),
              path : HEAP32.slice(path >> 2, (path >> 2) + path_values),
          });
      });

// Where the run shown stands, for the ghost drawn over the picture: level 0 between runs.
EM_JS(void, TellRunAt, (int level, double ticks, int scroll_offset),
      { Module.velkor2RunAt(level, ticks, scroll_offset); });

}  // namespace

void PageRecords::MessageHandled(const HandledMessage& handled) {
    watch_.MessageHandled(handled);
    // The path takes in the message before ended runs are told, because telling a run resets the
    // path.
    path_.MessageHandled(handled, state_);
    TellEndedRuns();
    // Once a paint: the ghost is drawn with the frame.
    if (handled.paints == paints_told_) return;
    paints_told_ = handled.paints;
    const RunResult* run = watch_.Current();
    TellRunAt(run != nullptr ? run->level : 0, run != nullptr ? static_cast<double>(run->ticks) : 0,
              state_.scroll_offset);
}

void PageRecords::GameEnded() {
    watch_.GameEnded();
    TellEndedRuns();
}

void PageRecords::TellEndedRuns() {
    const std::vector<RunResult>& results = watch_.results();
    for (; runs_told_ < results.size(); ++runs_told_) {
        const Replay& recorded = recorder_.Recorded();
        const KeptRun run{results[runs_told_], PlayedLive(recorded, results[runs_told_]), speed_,
                          DateNow()};
        // Only a fresh-course clear may become a best; the page compares it with the one kept.
        const bool may_be_best = run.result.outcome == RunOutcome::Clear && run.result.fresh;
        const std::string best_file = may_be_best ? BestFileText(run, recorded) : std::string();
        const std::vector<std::int32_t> path =
            may_be_best ? path_.Flat() : std::vector<std::int32_t>();
        TellRunEnded(run.result.level, OutcomeName(run.result.outcome),
                     static_cast<double>(run.result.ticks), run.result.clock_left,
                     run.result.fresh ? 1 : 0, run.live ? 1 : 0, run.speed, run.date.c_str(),
                     best_file.c_str(), path.data(), static_cast<int>(path.size()));
        // Reset after every ended run, also one that sent no path, so that the next run's ghost
        // does not begin with this one's points.
        path_ = GhostPath{};
    }
}
