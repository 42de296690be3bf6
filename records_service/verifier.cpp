#include "records_service/verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

// The name the verifier's messages give the file: "submitted.replay:3: ...".
constexpr const char* INPUT_NAME = "submitted.replay";
constexpr std::size_t OUTPUT_CAP = 1 << 20;

void Limit(int resource, rlim_t value) {
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

struct ChildRun {
    int status = 0;
    bool timed_out = false;
    std::string out;
    std::string err;
    std::string failure;  // why it could not run at all
};

// Reads both pipes to their end, or until the deadline passes.
void Drain(int out_fd, int err_fd, ChildRun& run, std::chrono::steady_clock::time_point deadline) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open_count = 2;
    while (open_count > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timed_out = true;
            return;
        }
        if (poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                fds[i].fd = -1;
                --open_count;
            } else if (sinks[i]->size() < OUTPUT_CAP) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
}

ChildRun RunChild(const std::string& program, const std::string& folder,
                  const VerifierLimits& limits) {
    ChildRun run;
    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return {0, false, "", "", "no pipe"};
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return {0, false, "", "", "no pipe"};
    }
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    const std::string program_arg = program;
    char* const argv[] = {const_cast<char*>(program_arg.c_str()), const_cast<char*>("--verify"),
                          const_cast<char*>(INPUT_NAME), nullptr};
    char* const envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("LC_ALL=C"),
                          nullptr};
    const pid_t parent = getpid();
    // vfork: the service has hundreds of threads, whose page tables fork would copy each time.
    const pid_t child = vfork();
    if (child == 0) {
        // A service that dies takes its verifications with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        setpgid(0, 0);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        close_range(3, ~0U, 0);
        if (chdir(folder.c_str()) != 0) _exit(127);
        Limit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpu_seconds));
        if (limits.memory_mib > 0) Limit(RLIMIT_AS, static_cast<rlim_t>(limits.memory_mib) << 20);
        Limit(RLIMIT_FSIZE, 0);
        Limit(RLIMIT_CORE, 0);
        Limit(RLIMIT_NOFILE, 16);
        execve(argv[0], argv, envp);
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (child < 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        return {0, false, "", "", "no process"};
    }
    // CPU time bounds the work; the wall-clock bound only catches a child that sleeps.
    Drain(out_pipe[0], err_pipe[0], run,
          std::chrono::steady_clock::now() + std::chrono::seconds(limits.cpu_seconds * 4 + 5));
    if (run.timed_out) kill(-child, SIGKILL);
    close(out_pipe[0]);
    close(err_pipe[0]);
    while (waitpid(child, &run.status, 0) < 0 && errno == EINTR) {
    }
    return run;
}

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// One line of the verifier's answer; false when it is not one.
bool ReadResult(const std::string& line, const std::string& sha256, RunResult& result) {
    const nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
    if (!json.is_object()) return false;
    try {
        result.level = json.at("level").get<int>();
        result.outcome = json.at("outcome").get<std::string>();
        result.ticks = json.at("ticks").get<std::int64_t>();
        result.clock_left = json.at("clock_left").get<std::int64_t>();
        result.fresh = json.at("fresh").get<bool>();
        result.live = json.at("live").get<bool>();
        return json.at("sha256").get<std::string>() == sha256;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

Verdict Interpret(const ChildRun& run, const std::string& sha256) {
    if (!run.failure.empty()) return {{}, "the verifier could not start: " + run.failure};
    if (run.timed_out) return {{}, "the replay took too long to verify"};
    if (WIFSIGNALED(run.status)) {
        const int signal = WTERMSIG(run.status);
        if (signal == SIGXCPU || signal == SIGKILL)
            return {{}, "the replay took too long to verify"};
        return {{}, "the verifier failed on this replay (signal " + std::to_string(signal) + ")"};
    }
    const int status = WEXITSTATUS(run.status);
    if (status == 2 && !run.err.empty()) return {{}, FirstLine(run.err)};
    if (status == 127) return {{}, "the verifier could not start"};
    if (status != 0)
        return {{},
                "the verifier failed on this replay (exit status " + std::to_string(status) + ")"};
    Verdict verdict;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        RunResult result;
        if (!ReadResult(line, sha256, result))
            return {{}, "the verifier gave an answer the service cannot read"};
        verdict.runs.push_back(result);
    }
    return verdict;
}

}  // namespace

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
            if (tick > tick_budget) return number;
        }
    }
    return 0;
}

Verdict Verifier::Verify(const std::string& body, const std::string& sha256) const {
    if (const int line = LineBeyondTickBudget(body, limits_.tick_budget))
        return {{},
                std::string(INPUT_NAME) + ":" + std::to_string(line) + ": the replay runs past " +
                    std::to_string(limits_.tick_budget) + " ticks, more than a run can take"};
    char folder[] = "/tmp/velkor2-records-XXXXXX";
    if (mkdtemp(folder) == nullptr) return {{}, "the service has no room to verify"};
    const std::string input = std::string(folder) + "/" + INPUT_NAME;
    const int fd = open(input.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool written =
        fd >= 0 && write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
    if (fd >= 0) close(fd);
    const Verdict verdict = written ? Interpret(RunChild(program_, folder, limits_), sha256)
                                    : Verdict{{}, "the service has no room to verify"};
    unlink(input.c_str());
    rmdir(folder);
    return verdict;
}
