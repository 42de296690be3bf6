/*
 * Gives each outcome the one word used in result lines and kept runs; ParseRunLine matches these
 * words, so changing one makes older run files unreadable.
 */
#include "records/run_result.h"

const char* OutcomeName(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Clear:
            return "clear";
        case RunOutcome::Crash:
            return "crash";
        case RunOutcome::TimeOut:
            return "timeout";
        case RunOutcome::Reset:
            return "reset";
        case RunOutcome::Quit:
            return "quit";
        case RunOutcome::Unfinished:
            return "unfinished";
    }
    return "unfinished";
}
