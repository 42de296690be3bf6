// The player's own records in a folder: the last runs, and for each level the best fresh-course
// clear with the whole recording up to its goal, so that it replays exactly. Every file is
// written whole under a temporary name and renamed into place; a file that cannot be read is
// said in one line naming it and is never written over.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "records/best_file.h"
#include "records/run_result.h"
#include "replay/replay_file.h"

constexpr std::size_t LAST_RUNS_KEPT = 20;

// Within a level: fewest ticks, then most clock left.
bool Beats(const RunResult& run, const RunResult& best);

class PersonalBests {
  public:
    explicit PersonalBests(std::string folder) : folder_(std::move(folder)) {}

    // Reads what the folder holds; each file that cannot be read adds its line to *errors.
    void Load(std::vector<std::string>* errors);

    // A run has ended; `recording` holds at least its input. A fresh-course clear that beats
    // its level's best becomes the best. False with a one-line reason when something could not
    // be kept; *new_best tells whether the run is now its level's best.
    bool Record(const KeptRun& run, const Replay& recording, bool* new_best, std::string* error);
    bool DeleteBest(int level, std::string* error);
    // Writes the best's recording to `path`.
    bool ExportBest(int level, const std::string& path, std::string* error) const;

    const std::optional<KeptRun>& Best(int level) const { return bests_[level - 1]; }
    std::string BestPath(int level) const;
    // Newest first.
    const std::deque<KeptRun>& LastRuns() const { return last_runs_; }

  private:
    std::string RunsPath() const { return folder_ + "/runs.txt"; }
    bool SaveRuns(std::string* error) const;

    std::string folder_;
    std::array<std::optional<KeptRun>, 3> bests_;
    // A level whose best file could not be read keeps it: no new best replaces it.
    std::array<std::string, 3> unreadable_bests_;
    std::string unreadable_runs_;
    std::deque<KeptRun> last_runs_;
};
