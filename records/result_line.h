// A run's result as one JSON line, the form --verify gives it.
#pragma once

#include <string>

#include "records/run_result.h"

// The line with its newline; sha256 names the replay the run came from.
std::string ResultLine(const RunResult& result, bool live, const std::string& sha256);
