// The schema and the queries both databases run, in the one dialect they share: numbered
// parameters, ON CONFLICT, RETURNING and window functions.
#pragma once

#include <string>
#include <vector>

struct Migration {
    int version;
    std::string sql;  // statements separated by ';'; ID_COLUMN and BYTES stand for the dialect's
};

// In order; a database at version N runs those above N, each in its own transaction.
const std::vector<Migration>& Migrations();
// The migrations' text for one dialect.
std::string InDialect(const std::string& sql, const std::string& id_column,
                      const std::string& bytes);

extern const char* const INSERT_REPLAY;
extern const char* const INSERT_JOB;
extern const char* const FIND_JOB;
extern const char* const FIND_JOB_BY_SHA;
extern const char* const REOPEN_FAILED_JOB;
extern const char* const BODY_OF_JOB;
extern const char* const INSERT_RUN;
extern const char* const FINISH_JOB;
extern const char* const KEEP_BEST;
extern const char* const RUNS_OF_JOB;
extern const char* const FIND_RUN;
extern const char* const REPLAY_OF_RUN;
extern const char* const BOARD_VERSION;
extern const char* const NEXT_BOARD_VERSION;
extern const char* const BOARD;
extern const char* const GIF_OF_RUN;
extern const char* const INSERT_GIF;
