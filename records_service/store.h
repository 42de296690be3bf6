// What the service keeps: replays by their SHA-256, one verification job per replay, and the
// runs found in it. SQLite and PostgreSQL keep it with the same schema and queries.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct RunResult {
    int level = 0;
    std::string outcome;
    std::int64_t ticks = 0;
    std::int64_t clock_left = 0;
    bool fresh = false;
    bool live = false;
};

// Either the runs a replay holds or the one-line reason it was refused.
struct Verdict {
    std::vector<RunResult> runs;
    std::string refusal;
};

struct Submission {
    std::int64_t job_id = 0;
    bool duplicate = false;  // the same bytes were submitted before
};

struct JobView {
    std::int64_t id = 0;
    std::string sha256;
    std::string player;
    std::string state;  // pending, done or refused
    std::string refusal;
    std::int64_t created_ms = 0;
};

struct RunView {
    std::int64_t id = 0;
    std::int64_t job_id = 0;
    std::string player;
    std::string sha256;
    RunResult result;
    std::int64_t created_ms = 0;
    std::optional<std::int64_t> rank;  // on its board, when it is its player's best there
};

struct BoardEntry {
    std::int64_t rank = 0;
    std::int64_t run_id = 0;
    std::string player;
    std::int64_t ticks = 0;
    std::int64_t clock_left = 0;
    std::int64_t created_ms = 0;
};

// A run's GIF once made, or why none can be.
struct KeptGif {
    std::string gif;
    std::string refusal;
};

class Store {
  public:
    virtual ~Store() = default;
    // Keeps the replay and a pending job for it, unless the same bytes came before.
    virtual Submission Submit(const std::string& sha256, const std::string& body,
                              const std::string& player, std::int64_t now_ms) = 0;
    // Verifies the oldest pending job and keeps its verdict; the job, or none when none is
    // pending.
    using Verify = std::function<Verdict(const std::string& body, const std::string& sha256)>;
    virtual std::optional<std::int64_t> WorkOnNextJob(const Verify& verify,
                                                      std::int64_t now_ms) = 0;
    virtual std::optional<JobView> FindJob(std::int64_t id) = 0;
    virtual std::vector<RunView> RunsOfJob(std::int64_t job_id) = 0;
    virtual std::optional<RunView> FindRun(std::int64_t id) = 0;
    virtual std::optional<std::string> ReplayOfRun(std::int64_t id) = 0;
    virtual std::optional<KeptGif> GifOfRun(std::int64_t id) = 0;
    // Keeps the first GIF made of a run; another process's, made meanwhile, stays.
    virtual void KeepGif(std::int64_t id, const KeptGif& gif) = 0;
    // Counts the verdicts that added runs, in every process on the database.
    virtual std::int64_t BoardVersion() = 0;
    // Best fresh clear per player on one level, live or tool-made, best first.
    virtual std::vector<BoardEntry> Board(int level, bool live, int limit) = 0;
};
