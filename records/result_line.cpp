/*
 * Formats the fixed fields in a buffer and appends the hash as it stands, without escaping.
 */
#include "records/result_line.h"

#include <cinttypes>
#include <cstdio>

std::string ResultLine(const RunResult& result, bool live, const std::string& sha256) {
    // The longest prefix, with full-width numbers and "unfinished", is 135 characters.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer,
                  "{\"level\":%d,\"outcome\":\"%s\",\"ticks\":%" PRId64
                  ",\"clock_left\":%d,\"fresh\":%s,\"live\":%s,\"sha256\":\"",
                  result.level, OutcomeName(result.outcome), result.ticks, result.clock_left,
                  result.fresh ? "true" : "false", live ? "true" : "false");
    return buffer + sha256 + "\"}\n";
}
