/*
 * Checks a submitted replay by running the verifier program on it and turning the outcome into a
 * `Verdict`. `Verify` first scans the text for ticks past the budget, which costs no process, then
 * puts the body into a folder, runs the child there and hands the finished run to
 * `ReadVerifierRun`. That function judges how the child ended before it reads the output, where
 * each non-empty line is one run as JSON.
 */
#include "records_service/verifier.h"

#include <signal.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "records_service/child_process.h"

namespace {

// The name the verifier's messages give the file: "submitted.replay:3: ...".
constexpr const char* INPUT_NAME = "submitted.replay";

Verdict Refusal(const std::string& reason) {
    Verdict verdict;
    verdict.refusal = reason;
    return verdict;
}

Verdict Failure(const std::string& reason) {
    Verdict verdict;
    verdict.failure = reason;
    return verdict;
}

// Without a line break `find` gives `npos`, and `substr` then takes the whole text.
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// One line of the verifier's answer; false when it is not one.
bool ReadResult(const std::string& line, const std::string& sha256, RunResult& result) {
    // With exceptions off, bad JSON gives a discarded value, which is no object either.
    const nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
    if (!json.is_object()) return false;
    try {
        result.level = json.at("level").get<int>();
        result.outcome = json.at("outcome").get<std::string>();
        result.ticks = json.at("ticks").get<std::int64_t>();
        result.clock_left = json.at("clock_left").get<std::int64_t>();
        result.fresh = json.at("fresh").get<bool>();
        result.live = json.at("live").get<bool>();
        // The answer must name the replay that was asked about. `result` may be partly filled when
        // this function returns false, so callers must drop it then.
        return json.at("sha256").get<std::string>() == sha256;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

}  // namespace

Verdict ReadVerifierRun(const ChildRun& run, const std::string& sha256) {
    if (!run.failure.empty()) return Failure("the verifier could not start: " + run.failure);
    if (run.timed_out) return Refusal("the replay took too long to verify");
    if (WIFSIGNALED(run.status)) {
        const int signal = WTERMSIG(run.status);
        // The kernel sends SIGXCPU at the soft CPU limit and SIGKILL at the hard one.
        if (signal == SIGXCPU || signal == SIGKILL)
            return Refusal("the replay took too long to verify");
        return Refusal("the verifier failed on this replay (signal " + std::to_string(signal) +
                       ")");
    }
    // Meaningful only for a child that exited by itself, so the signal case has to return first.
    const int status = WEXITSTATUS(run.status);
    if (status == 2 && !run.err.empty()) return Refusal(FirstLine(run.err));
    // The child's own exit when exec or its setup fails.
    if (status == 127) return Failure("the verifier could not start");
    if (status != 0)
        return Refusal("the verifier failed on this replay (exit status " + std::to_string(status) +
                       ")");
    Verdict verdict;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        RunResult result;
        // One unreadable line discards the runs already read, so a verdict never holds part of an
        // answer.
        if (!ReadResult(line, sha256, result))
            return Refusal("the verifier gave an answer the service cannot read");
        verdict.runs.push_back(result);
    }
    return verdict;
}

// Looks only at lines whose first character after blanks is a digit, but counts the others too, so
// the number matches the file. With a budget of 200000, a third line starting with `200001` gives
// 3.
int LineBeyondTickBudget(const std::string& body, std::int64_t tick_budget) {
    std::istringstream lines(body);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] < '0' || line[start] > '9') continue;
        std::int64_t tick = 0;
        for (std::size_t i = start; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
            tick = tick * 10 + (line[i] - '0');
            // Testing after each digit stops a long number before it can overflow `tick`.
            if (tick > tick_budget) return number;
        }
    }
    return 0;
}

Verdict Verifier::Verify(const std::string& body, const std::string& sha256) const {
    if (const int line = LineBeyondTickBudget(body, limits_.tick_budget))
        return Refusal(std::string(INPUT_NAME) + ":" + std::to_string(line) +
                       ": the replay runs past " + std::to_string(limits_.tick_budget) +
                       " ticks, more than a run can take");
    // A named local, so that it lives until the child has finished.
    const ChildFolder folder(INPUT_NAME, body);
    if (!folder.Ready()) return Failure("the service has no room to verify");
    const ChildLimits child_limits{limits_.cpu_seconds, limits_.memory_mib, 0, limits_.niceness};
    return ReadVerifierRun(
        RunChild({program_, "--verify", INPUT_NAME}, folder.Path(), child_limits), sha256);
}
