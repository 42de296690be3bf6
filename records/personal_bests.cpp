/*
 * Keeps runs in two sorts of file: runs.txt, a header then one line a run, and level-N.replay, a
 * replay with a note of the run it holds. Load must come before Record: it fills the copies in
 * memory that Record compares with, and sets the unreadable marks that stop Record from replacing
 * a file. Lists and bests are both written through WriteWhole.
 */
#include "records/personal_bests.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "cli/output_file.h"
#include "records/best_file.h"

namespace {

constexpr const char* RUNS_HEADER = "velkor2-runs 1";
// ParseRunLine knows an outcome only from this list; one left out would make its lines, and so the
// whole list, unreadable.
constexpr RunOutcome OUTCOMES[] = {RunOutcome::Clear, RunOutcome::Crash, RunOutcome::TimeOut,
                                   RunOutcome::Reset, RunOutcome::Quit,  RunOutcome::Unfinished};

// A missing file is a success with *missing set and *text left as it was, so callers must look at
// *missing before the text.
bool ReadText(const std::string& path, std::string* text, bool* missing) {
    std::error_code ignored;
    *missing = !std::filesystem::exists(path, ignored);
    if (*missing) return true;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    *text = bytes.str();
    return file.good() || file.eof();
}

// "2026-12-26T05:30:00Z 2 clear 1234 56 fresh live 60" fills eight fields. A ninth word would fill
// extra and make the count 9, a short line makes it less than 8, and both are refused. *run may be
// partly filled on false.
bool ParseRunLine(const std::string& line, KeptRun* run) {
    char date[32], outcome[16], fresh[16], live[16];
    long long ticks = 0;
    int clock_left = 0;
    char extra = 0;
    if (std::sscanf(line.c_str(), "%31s %d %15s %lld %d %15s %15s %d %c", date, &run->result.level,
                    outcome, &ticks, &clock_left, fresh, live, &run->speed, &extra) != 8)
        return false;
    const std::string fresh_word = fresh, live_word = live;
    if (run->result.level < 1 || run->result.level > 3 || ticks < 0 || run->speed < 0 ||
        (fresh_word != "fresh" && fresh_word != "continued") ||
        (live_word != "live" && live_word != "played"))
        return false;
    bool named = false;
    for (RunOutcome known : OUTCOMES) {
        if (outcome == std::string(OutcomeName(known))) {
            run->result.outcome = known;
            named = true;
        }
    }
    run->date = date;
    run->result.ticks = ticks;
    run->result.clock_left = clock_left;
    run->result.fresh = fresh_word == "fresh";
    run->live = live_word == "live";
    return named;
}

// Searches for the note after a newline, so it matches only at the start of a line, and takes the
// first one. A note for another level or for a run that was not a clear is refused, so a file
// copied to the wrong level's name does not count.
bool ReadBestNote(const std::string& text, KeptRun* run, int level) {
    const std::size_t note = text.find(std::string("\n") + BEST_NOTE);
    if (note == std::string::npos) return false;
    const std::size_t from = note + 1 + std::string(BEST_NOTE).size();
    return ParseRunLine(text.substr(from, text.find('\n', from) - from), run) &&
           run->result.level == level && run->result.outcome == RunOutcome::Clear;
}

// Also makes the folder on the first write. The result of Write is not looked at here; what Finish
// returns decides.
bool WriteWhole(const std::string& path, const std::string& text, std::string* error) {
    std::error_code failure;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), failure);
    if (failure) {
        *error = "cannot create the records folder " +
                 std::filesystem::path(path).parent_path().string() + ": " + failure.message();
        return false;
    }
    OutputFile file;
    if (!file.Open(path, "record", error)) return false;
    file.Write(text);
    return file.Finish(error);
}

}  // namespace

bool Beats(const RunResult& run, const RunResult& best) {
    if (run.ticks != best.ticks) return run.ticks < best.ticks;
    // A run equal in both does not beat the best, so the earlier one stays.
    return run.clock_left > best.clock_left;
}

std::string PersonalBests::BestPath(int level) const {
    return folder_ + "/level-" + std::to_string(level) + ".replay";
}

void PersonalBests::Load(std::vector<std::string>* errors) {
    last_runs_.clear();
    // A later Load starts afresh, so a list repaired in between is taken again.
    unreadable_runs_.clear();
    std::string text;
    bool missing = false;
    if (!ReadText(RunsPath(), &text, &missing)) {
        unreadable_runs_ = RunsPath() + ": cannot be read";
    } else if (!missing) {
        std::istringstream lines(text);
        std::string line;
        int number = 1;
        if (!std::getline(lines, line) || line != RUNS_HEADER) {
            unreadable_runs_ = RunsPath() + ":1: not a list of runs (" + RUNS_HEADER + ")";
        }
        while (unreadable_runs_.empty() && std::getline(lines, line)) {
            ++number;
            KeptRun run;
            if (!ParseRunLine(line, &run)) {
                // One bad line ends the loop and gives up the whole list, for saving only the good
                // lines would lose the rest.
                unreadable_runs_ = RunsPath() + ":" + std::to_string(number) + ": not a run";
            } else if (last_runs_.size() < LAST_RUNS_KEPT) {
                // The file is newest first, so the lines past the limit are the oldest; they are
                // still checked.
                last_runs_.push_back(run);
            }
        }
    }
    if (!unreadable_runs_.empty()) {
        // Drops the runs read before the bad line, so LastRuns shows none rather than a part.
        last_runs_.clear();
        errors->push_back(unreadable_runs_ + "; it is left as it is and runs are not added");
    }
    for (int level = 1; level <= 3; ++level) {
        std::optional<KeptRun>& best = bests_[level - 1];
        std::string& unreadable = unreadable_bests_[level - 1];
        best.reset();
        unreadable.clear();
        const std::string path = BestPath(level);
        if (!ReadText(path, &text, &missing)) {
            unreadable = path + ": cannot be read";
        } else if (!missing) {
            Replay replay;
            KeptRun run;
            // ParseReplay gives its own reason when it fails; the note is looked for only in a
            // replay that parsed.
            if (ParseReplay(text, path, &replay, &unreadable) && !ReadBestNote(text, &run, level))
                unreadable = path + ": no line saying which run it holds (" + BEST_NOTE + "...)";
            if (unreadable.empty()) best = run;
        }
        if (!unreadable.empty())
            errors->push_back(unreadable + "; it is left as it is and kept as the best");
    }
}

bool PersonalBests::Record(const KeptRun& run, const Replay& recording, bool* new_best,
                           std::string* error) {
    *new_best = false;
    std::string best_error;
    const RunResult& result = run.result;
    // The level test also guards the array index below. The run list further down takes every run,
    // whatever its outcome.
    if (result.outcome == RunOutcome::Clear && result.fresh && result.level >= 1 &&
        result.level <= 3) {
        std::optional<KeptRun>& best = bests_[result.level - 1];
        const std::string& unreadable = unreadable_bests_[result.level - 1];
        if (!unreadable.empty()) {
            // With the old best unknown, the run cannot be compared with it, so the file stays.
            best_error = "not kept as a best: " + unreadable;
        } else if (!best.has_value() || Beats(result, best->result)) {
            *new_best =
                WriteWhole(BestPath(result.level), BestFileText(run, recording), &best_error);
            // Memory changes only after the file is written, so a failed write leaves the old best
            // in both places.
            if (*new_best) best = run;
        }
    }
    std::string runs_error;
    if (!unreadable_runs_.empty()) {
        runs_error = "the run is not added to " + unreadable_runs_;
    } else {
        // Stays in memory even if the save fails, so the next save that succeeds writes it too.
        last_runs_.push_front(run);
        if (last_runs_.size() > LAST_RUNS_KEPT) last_runs_.pop_back();
        SaveRuns(&runs_error);
    }
    *error = JoinErrors({best_error, runs_error});
    // A best and the list fail apart from each other, so false can come with *new_best true.
    return error->empty();
}

bool PersonalBests::SaveRuns(std::string* error) const {
    std::string text = std::string(RUNS_HEADER) + "\n";
    for (const KeptRun& run : last_runs_)
        text += RunFileLine(run);
    return WriteWhole(RunsPath(), text, error);
}

// The level must be 1 to 3. A file that is already gone is no failure, as remove then sets no
// error.
bool PersonalBests::DeleteBest(int level, std::string* error) {
    std::error_code failure;
    std::filesystem::remove(BestPath(level), failure);
    if (failure) {
        *error = "cannot delete " + BestPath(level) + ": " + failure.message();
        return false;
    }
    bests_[level - 1].reset();
    // With the unreadable file gone, Record may keep a new best for this level.
    unreadable_bests_[level - 1].clear();
    return true;
}

bool PersonalBests::ExportBest(int level, const std::string& path, std::string* error) const {
    std::string text;
    bool missing = false;
    // Here a missing file is an error, as there is nothing to export.
    if (!ReadText(BestPath(level), &text, &missing) || missing) {
        *error = "cannot read " + BestPath(level);
        return false;
    }
    return WriteWhole(path, text, error);
}
