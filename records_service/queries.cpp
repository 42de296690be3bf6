#include "records_service/queries.h"

namespace {

// A run's board is its level and whether it was played live; only fresh-course clears rank,
// each player once with their best: fewest ticks, then most clock left, then the earliest.
#define BOARD_ORDER "ticks, clock_left DESC, created_ms, run_id"
// Whether the run in `excluded` (or `o`) comes before the one in `bests` (or `b`) on their board.
#define BEFORE(RUN, OTHER)                                                               \
    "(" RUN ".ticks, -" RUN ".clock_left, " RUN ".created_ms, " RUN ".run_id) < (" OTHER \
    ".ticks, -" OTHER ".clock_left, " OTHER ".created_ms, " OTHER ".run_id)"

}  // namespace

const std::vector<Migration>& Migrations() {
    static const std::vector<Migration> migrations = {
        {1,
         "CREATE TABLE replays (sha256 TEXT PRIMARY KEY, body BYTES NOT NULL, "
         "created_ms BIGINT NOT NULL);"
         "CREATE TABLE jobs (id ID_COLUMN, sha256 TEXT NOT NULL UNIQUE REFERENCES replays, "
         "player TEXT NOT NULL, state TEXT NOT NULL, refusal TEXT NOT NULL DEFAULT '', "
         "created_ms BIGINT NOT NULL, finished_ms BIGINT);"
         "CREATE INDEX jobs_pending ON jobs (state, id);"
         "CREATE TABLE runs (id ID_COLUMN, job_id BIGINT NOT NULL REFERENCES jobs, "
         "nth INTEGER NOT NULL, player TEXT NOT NULL, sha256 TEXT NOT NULL, "
         "level INTEGER NOT NULL, outcome TEXT NOT NULL, ticks BIGINT NOT NULL, "
         "clock_left BIGINT NOT NULL, fresh INTEGER NOT NULL, live INTEGER NOT NULL, "
         "created_ms BIGINT NOT NULL, UNIQUE (job_id, nth));"
         "CREATE INDEX runs_board ON runs (level, live, outcome, fresh, player, ticks)"},
        // Counts the verdicts that added runs, so a process can keep a board until it changes.
        {2,
         "CREATE TABLE board_version (version BIGINT NOT NULL);"
         "INSERT INTO board_version VALUES (0)"},
        // Each run's GIF, made on its first request.
        {3,
         "CREATE TABLE run_gifs (run_id BIGINT PRIMARY KEY REFERENCES runs, gif BYTES NOT NULL, "
         "refusal TEXT NOT NULL)"},
        // Each player's best run on each board, kept as verdicts come, so that a board is read
        // from its first rows rather than ranked from every run again.
        {4,
         "CREATE TABLE bests (level INTEGER NOT NULL, live INTEGER NOT NULL, player TEXT NOT NULL, "
         "run_id BIGINT NOT NULL REFERENCES runs, ticks BIGINT NOT NULL, "
         "clock_left BIGINT NOT NULL, created_ms BIGINT NOT NULL, PRIMARY KEY (level, live, "
         "player));"
         "CREATE INDEX bests_order ON bests (level, live, " BOARD_ORDER ");"
         "INSERT INTO bests SELECT level, live, player, run_id, ticks, clock_left, created_ms FROM "
         "(SELECT level, live, player, id AS run_id, ticks, clock_left, created_ms, ROW_NUMBER() "
         "OVER (PARTITION BY level, live, player ORDER BY ticks, clock_left DESC, created_ms, id) "
         "AS nth FROM runs "
         "WHERE outcome = 'clear' AND fresh = 1) ranked WHERE nth = 1"},
    };
    return migrations;
}

std::string InDialect(const std::string& sql, const std::string& id_column,
                      const std::string& bytes) {
    std::string text = sql;
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"ID_COLUMN", id_column}, {"BYTES", bytes}}) {
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return text;
}

const char* const INSERT_REPLAY =
    "INSERT INTO replays (sha256, body, created_ms) VALUES ($1, $2, $3) "
    "ON CONFLICT (sha256) DO NOTHING";
const char* const INSERT_JOB =
    "INSERT INTO jobs (sha256, player, state, created_ms) VALUES ($1, $2, 'pending', $3) "
    "ON CONFLICT (sha256) DO NOTHING RETURNING id";
const char* const FIND_JOB =
    "SELECT id, sha256, player, state, refusal, created_ms FROM jobs WHERE id = $1";
const char* const FIND_JOB_BY_SHA = "SELECT id FROM jobs WHERE sha256 = $1";
// The failed submitter was told to try again, so the job is the next submitter's.
const char* const REOPEN_FAILED_JOB =
    "UPDATE jobs SET state = 'pending', player = $2, refusal = '', created_ms = $3, "
    "finished_ms = NULL WHERE sha256 = $1 AND state = 'failed' RETURNING id";
const char* const BODY_OF_JOB =
    "SELECT replays.body, jobs.player, jobs.sha256, jobs.created_ms FROM jobs JOIN replays "
    "ON replays.sha256 = jobs.sha256 WHERE jobs.id = $1";
const char* const INSERT_RUN =
    "INSERT INTO runs (job_id, nth, player, sha256, level, outcome, ticks, clock_left, fresh, "
    "live, created_ms) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)";
const char* const FINISH_JOB =
    "UPDATE jobs SET state = $2, refusal = $3, finished_ms = $4 WHERE id = $1";
const char* const KEEP_BEST =
    "INSERT INTO bests (level, live, player, run_id, ticks, clock_left, created_ms) "
    "SELECT level, live, player, id, ticks, clock_left, created_ms FROM runs "
    "WHERE job_id = $1 AND nth = $2 AND outcome = 'clear' AND fresh = 1 "
    "ON CONFLICT (level, live, player) DO UPDATE SET run_id = excluded.run_id, "
    "ticks = excluded.ticks, clock_left = excluded.clock_left, created_ms = excluded.created_ms "
    "WHERE " BEFORE("excluded", "bests");
// A run's rank, when it is its player's best: one more than the bests before it.
#define RUN_COLUMNS \
    "runs.id, runs.job_id, runs.player, runs.sha256, runs.level, runs.outcome, runs.ticks, " \
    "runs.clock_left, runs.fresh, runs.live, runs.created_ms, CASE WHEN b.run_id IS NULL "   \
    "THEN NULL ELSE (SELECT COUNT(*) FROM bests o WHERE o.level = b.level AND "              \
    "o.live = b.live AND " BEFORE("o", "b") ") + 1 END FROM runs LEFT JOIN bests b ON "     \
    "b.level = runs.level AND b.live = runs.live AND b.player = runs.player AND "            \
    "b.run_id = runs.id"
const char* const RUNS_OF_JOB = "SELECT " RUN_COLUMNS " WHERE runs.job_id = $1 ORDER BY runs.nth";
const char* const FIND_RUN = "SELECT " RUN_COLUMNS " WHERE runs.id = $1";
const char* const REPLAY_OF_RUN =
    "SELECT replays.body FROM runs JOIN replays ON replays.sha256 = runs.sha256 "
    "WHERE runs.id = $1";
const char* const BOARD_VERSION = "SELECT version FROM board_version";
const char* const NEXT_BOARD_VERSION = "UPDATE board_version SET version = version + 1";
const char* const BOARD =
    "SELECT run_id, player, ticks, clock_left, created_ms FROM bests WHERE level = $1 AND "
    "live = $2 ORDER BY " BOARD_ORDER " LIMIT $3";
const char* const GIF_OF_RUN = "SELECT gif, refusal FROM run_gifs WHERE run_id = $1";
const char* const INSERT_GIF =
    "INSERT INTO run_gifs (run_id, gif, refusal) VALUES ($1, $2, $3) "
    "ON CONFLICT (run_id) DO NOTHING";
