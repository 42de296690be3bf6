/*
 * Runs a program in a confined child process and gathers its exit status and the text of both its
 * output streams. RunChild makes two pipes and starts the child, which limits itself before it
 * turns into the program; Drain then reads the pipes in the parent until both close or time is up,
 * and the child is reaped last. ChildFolder supplies the working directory with one input file in
 * it. It must outlive the run and the reading of whatever the child left there, since its
 * destructor deletes the lot.
 */
#include "records_service/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

namespace {

constexpr std::size_t OUTPUT_CAP = 1 << 20;

// Soft and hard limit are set alike, so an unprivileged program cannot raise its own bound again.
void Limit(int resource, rlim_t value) {
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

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
        // A poll cut short by a signal goes round again, with the time left worked out afresh from
        // the deadline.
        if (poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                // poll skips negative descriptors, so a pipe at its end or in error is left out
                // from here on.
                fds[i].fd = -1;
                --open_count;
            } else if (sinks[i]->size() < OUTPUT_CAP) {
                // Beyond the cap bytes are still read but dropped, so a talkative child does not
                // block on a full pipe.
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& arguments, const std::string& folder,
                  const ChildLimits& limits) {
    ChildRun run;
    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return {0, false, "", "", "no pipe"};
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return {0, false, "", "", "no pipe"};
    }
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    char* const envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("LC_ALL=C"),
                          nullptr};
    const pid_t parent = getpid();
    // vfork: the service has hundreds of threads, whose page tables fork would copy each time.
    const pid_t child = vfork();
    if (child == 0) {
        // A service that dies takes its children with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Had the parent died before prctl took hold, no signal would come; a changed parent id
        // shows that.
        if (getppid() != parent) _exit(127);
        // A process group of its own lets the timeout kill reach the child's descendants too.
        setpgid(0, 0);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        close_range(3, ~0U, 0);
        if (chdir(folder.c_str()) != 0) _exit(127);
        Limit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpu_seconds));
        if (limits.memory_mib > 0) Limit(RLIMIT_AS, static_cast<rlim_t>(limits.memory_mib) << 20);
        Limit(RLIMIT_FSIZE, static_cast<rlim_t>(limits.file_bytes));
        Limit(RLIMIT_CORE, 0);
        Limit(RLIMIT_NOFILE, 16);
        if (limits.niceness != 0) setpriority(PRIO_PROCESS, 0, limits.niceness);
        execve(argv[0], argv.data(), envp);
        // A failed exec shows as exit status 127, not in `failure`.
        _exit(127);
    }
    // The parent's write ends must go, or Drain would never see the pipes end.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (child < 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        return {0, false, "", "", "no process"};
    }
    // Wall-clock bound: 2 CPU seconds give 2 * 4 + 5 = 13 seconds.
    Drain(out_pipe[0], err_pipe[0], run,
          std::chrono::steady_clock::now() + std::chrono::seconds(limits.cpu_seconds * 4 + 5));
    if (run.timed_out) kill(-child, SIGKILL);
    close(out_pipe[0]);
    close(err_pipe[0]);
    while (waitpid(child, &run.status, 0) < 0 && errno == EINTR) {
    }
    return run;
}

ChildFolder::ChildFolder(const std::string& file_name, const std::string& bytes) {
    char folder[] = "/tmp/velkor2-records-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    // Set before the file is made, so the destructor removes the folder even if that fails.
    path_ = folder;
    const std::string input = path_ + "/" + file_name;
    const int fd = open(input.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ready_ = fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) close(fd);
}

ChildFolder::~ChildFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}
