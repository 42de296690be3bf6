// How a finished verifier is read: what is the replay's fault is refused, what is the service's
// is a failure that keeps nothing against the replay.
#include <gtest/gtest.h>
#include <signal.h>

#include "records_service/verifier.h"

namespace {

// Feeds hand-built ChildRun values to ReadVerifierRun, with no process started, and checks which
// of three ways the Verdict comes out. Each OutcomeCase row pairs a run with its expected Kind and
// the start of its message, and one parameterized body checks every row against this same digest.
constexpr const char* SHA = "ab12";
// Carries the digest in SHA, so the two must change together. It has no newline; the rows append
// one.
constexpr const char* RUN_LINE =
    R"({"level":1,"outcome":"clear","ticks":1497,"clock_left":12,"fresh":true,"live":false,)"
    R"("sha256":"ab12"})";

// Builds a wait status as Linux lays it out, with the exit code above the low byte: Exited(2) is
// 512, which WEXITSTATUS reads back as 2. A bare signal number in the same place, such as SIGKILL,
// means death by that signal.
int Exited(int code) {
    return code << 8;
}

enum class Kind { RUNS, REFUSAL, FAILURE };

struct OutcomeCase {
    const char* name;
    ChildRun run;
    Kind kind;
    // Only a prefix is compared, so an empty string matches any message.
    std::string message_start;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const OutcomeCase& row, std::ostream* out) {
    *out << row.name;
}

class VerifierRunTest : public testing::TestWithParam<OutcomeCase> {};

TEST_P(VerifierRunTest, ReadAsTheReplaysOrTheServicesOwn) {
    const OutcomeCase& row = GetParam();
    const Verdict verdict = ReadVerifierRun(row.run, SHA);
    const std::string& message = row.kind == Kind::FAILURE ? verdict.failure : verdict.refusal;
    // Both texts are checked in every row, so a verdict that carries a refusal and a failure at
    // once does not pass.
    EXPECT_EQ(verdict.failure.empty(), row.kind != Kind::FAILURE) << verdict.failure;
    EXPECT_EQ(verdict.refusal.empty(), row.kind != Kind::REFUSAL) << verdict.refusal;
    EXPECT_EQ(message.substr(0, row.message_start.size()), row.message_start) << message;
    EXPECT_EQ(verdict.runs.size(), row.kind == Kind::RUNS ? 1u : 0u);
}

// Row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, VerifierRunTest,
    testing::Values(
        OutcomeCase{"runs", {0, false, std::string(RUN_LINE) + "\n", "", ""}, Kind::RUNS, ""},
        OutcomeCase{"line_of_the_file",
                    {Exited(2), false, "", "submitted.replay:3: not a replay\nmore\n", ""},
                    Kind::REFUSAL,
                    "submitted.replay:3: not a replay"},
        OutcomeCase{"cpu_limit", {SIGXCPU, false, "", "", ""}, Kind::REFUSAL, "the replay took"},
        OutcomeCase{"killed_at_the_hard_limit",
                    {SIGKILL, false, "", "", ""},
                    Kind::REFUSAL,
                    "the replay took"},
        OutcomeCase{"slept_past_the_wall_clock",
                    {SIGKILL, true, "", "", ""},
                    Kind::REFUSAL,
                    "the replay took"},
        OutcomeCase{"crashed_on_it",
                    {SIGSEGV, false, "", "", ""},
                    Kind::REFUSAL,
                    "the verifier failed on this replay (signal"},
        OutcomeCase{"out_of_memory",
                    {Exited(1), false, "", "std::bad_alloc\n", ""},
                    Kind::REFUSAL,
                    "the verifier failed on this replay (exit status 1)"},
        OutcomeCase{"unreadable_answer",
                    {0, false, "garbage\n", "", ""},
                    Kind::REFUSAL,
                    "the verifier gave an answer"},
        OutcomeCase{
            "answer_for_other_bytes",
            {0, false,
             std::string(RUN_LINE).replace(std::string(RUN_LINE).find("ab12"), 4, "cd34") + "\n",
             "", ""},
            Kind::REFUSAL,
            "the verifier gave an answer"},
        OutcomeCase{"no_process",
                    {0, false, "", "", "no process"},
                    Kind::FAILURE,
                    "the verifier could not start: no process"},
        OutcomeCase{"exec_failed",
                    {Exited(127), false, "", "", ""},
                    Kind::FAILURE,
                    "the verifier could not start"}),
    [](const testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

}  // namespace
