// Runs a test so that whatever it starts ends with it, however it ends:
//   velkor2_test_reaper [--none-left] COMMAND [ARGUMENTS...]
// CTest ends a test that runs too long with SIGKILL, which no harness can act on, so the one it
// kills is this process, and a keeper forked from it outlives it. The keeper is a child
// subreaper in a session of its own: what the test starts stays below it even when it
// daemonizes, and CTest's signals to its process group do not reach it. When the test exits,
// or this process dies, the keeper ends everything left below it.
// With --none-left, something still running when the command has exited is a failure: the
// test command runs CTest so, to find any test that leaks past its own reaper.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Process {
    pid_t parent;
    char state;
    std::string name;
};

std::map<pid_t, Process> AllProcesses() {
    std::map<pid_t, Process> processes;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return processes;
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream file("/proc/" + std::string(entry->d_name) + "/stat");
        std::string stat;
        std::getline(file, stat);
        // The name, in parentheses, may hold spaces and parentheses itself.
        const std::size_t open = stat.find('(');
        const std::size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        Process process{};
        rest >> process.state >> process.parent;
        process.name = stat.substr(open + 1, close - open - 1);
        processes[pid] = process;
    }
    closedir(proc);
    return processes;
}

// Everything below `root` that still runs; zombies are gone already.
std::map<pid_t, Process> Descendants(pid_t root) {
    const std::map<pid_t, Process> all = AllProcesses();
    std::map<pid_t, Process> below;
    for (const auto& [pid, process] : all) {
        if (process.state == 'Z') continue;
        for (pid_t up = process.parent; up > 1;) {
            if (up == root) {
                below[pid] = process;
                break;
            }
            const auto found = all.find(up);
            if (found == all.end()) break;
            up = found->second.parent;
        }
    }
    return below;
}

std::string Listed(const std::map<pid_t, Process>& processes) {
    std::string list;
    for (const auto& [pid, process] : processes)
        list += (list.empty() ? "" : ", ") + process.name + " (" + std::to_string(pid) + ")";
    return list;
}

void ReapZombies() {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// Sends `signal` to everything below us, again and again as it forks, until nothing is left or
// the time is up; true when nothing is left.
bool SignalUntilNoneLeft(int signal, std::chrono::milliseconds patience) {
    const Clock::time_point deadline = Clock::now() + patience;
    for (;;) {
        ReapZombies();
        const std::map<pid_t, Process> left = Descendants(getpid());
        if (left.empty()) return true;
        if (Clock::now() > deadline) return false;
        for (const auto& entry : left)
            kill(entry.first, signal);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Asks politely first, so that a server can remove its sockets and lock files.
void EndEverythingBelow() {
    if (SignalUntilNoneLeft(SIGTERM, std::chrono::seconds(5))) return;
    if (SignalUntilNoneLeft(SIGKILL, std::chrono::seconds(10))) return;
    std::fprintf(stderr, "velkor2_test_reaper: cannot end %s\n",
                 Listed(Descendants(getpid())).c_str());
}

// A test killed on a timeout leaves its keeper ending what it started for a while.
void WaitForKeepersBelow() {
    const std::string keeper = AllProcesses()[getpid()].name;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    for (;;) {
        ReapZombies();
        bool waiting = false;
        for (const auto& entry : Descendants(getpid()))
            waiting = waiting || entry.second.name == keeper;
        if (!waiting || Clock::now() > deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

[[noreturn]] void Exec(char** command) {
    execvp(command[0], command);
    std::fprintf(stderr, "velkor2_test_reaper: cannot run %s: %s\n", command[0],
                 std::strerror(errno));
    _exit(127);
}

// The keeper: runs the command, waits for it or for the end of the one who started us, ends
// what is left and writes the command's wait status to `status_out`.
[[noreturn]] void Keep(char** command, pid_t starter, int status_out, bool none_left) {
    setsid();
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&signals, signal);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    // The starter may be gone when we write its status.
    signal(SIGPIPE, SIG_IGN);
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    int status = W_EXITCODE(0, SIGKILL);  // as the test is ended when the starter is gone
    const pid_t test = getppid() == starter ? fork() : -1;
    if (test == 0) {
        sigprocmask(SIG_UNBLOCK, &signals, nullptr);
        signal(SIGPIPE, SIG_DFL);
        Exec(command);
    }
    for (bool running = test > 0; running;) {
        siginfo_t info;
        if (sigwaitinfo(&signals, &info) != SIGCHLD) break;
        int got = 0;
        for (pid_t ended; (ended = waitpid(-1, &got, WNOHANG)) > 0;) {
            if (ended == test) {
                status = got;
                running = false;
            }
        }
    }
    if (none_left) WaitForKeepersBelow();
    const std::map<pid_t, Process> left = Descendants(getpid());
    if (!left.empty()) {
        std::fprintf(stderr, "velkor2_test_reaper: ending what %s left running: %s\n", command[0],
                     Listed(left).c_str());
        if (none_left && WIFEXITED(status) && WEXITSTATUS(status) == 0) status = W_EXITCODE(1, 0);
    }
    EndEverythingBelow();
    const ssize_t written = write(status_out, &status, sizeof status);
    _exit(written == sizeof status ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool none_left = argc > 1 && std::strcmp(argv[1], "--none-left") == 0;
    if (none_left) ++first;
    if (first >= argc) {
        std::fprintf(stderr, "usage: velkor2_test_reaper [--none-left] COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    int status_pipe[2];
    if (pipe(status_pipe) != 0) {
        std::perror("velkor2_test_reaper: pipe");
        return 1;
    }
    const pid_t starter = getpid();
    const pid_t keeper = fork();
    if (keeper < 0) {
        std::perror("velkor2_test_reaper: fork");
        return 1;
    }
    if (keeper == 0) {
        close(status_pipe[0]);
        Keep(argv + first, starter, status_pipe[1], none_left);
    }
    close(status_pipe[1]);
    // A signal that ends us reaches the keeper as its parent's death.
    int status = 0;
    const bool got = read(status_pipe[0], &status, sizeof status) == sizeof status;
    waitpid(keeper, nullptr, 0);
    if (!got) return 1;
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
