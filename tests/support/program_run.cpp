#include "tests/support/program_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/file_text.h"

namespace {

// Far longer than any run takes on a loaded machine, and shorter than CTest's own timeout: a
// hang is told as this run's, with what it wrote so far.
constexpr int HANG_SECONDS = 600;

// Whether the run has ended by the deadline, reaped into `status` then.
bool EndsInTime(pid_t run, int* status) {
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, run, 0));
    if (ended >= 0) {
        pollfd ready{ended, POLLIN, 0};
        while (poll(&ready, 1, HANG_SECONDS * 1000) < 0) {
        }
        close(ended);
    }
    return waitpid(run, status, ended >= 0 ? WNOHANG : 0) == run;
}

}  // namespace

ProgramRun RunIn(const std::string& folder, const std::string& program,
                 const std::string& arguments) {
    const std::string out = folder + "/.out";
    const std::string err = folder + "/.err";
    const std::string command =
        "cd '" + folder + "' && '" + program + "' " + arguments + " >.out 2>.err";
    // A group of its own, so that a hang ends whatever the command started too.
    const pid_t run = fork();
    if (run == 0) {
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(run, run);
    int status = 0;
    const bool in_time = EndsInTime(run, &status);
    if (!in_time) {
        kill(-run, SIGKILL);
        waitpid(run, &status, 0);
    }
    ProgramRun result{in_time && WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(out),
                      FileText(err)};
    if (!in_time)
        result.err += program + " " + arguments + ": still running after " +
                      std::to_string(HANG_SECONDS) + " s, killed\n";
    unlink(out.c_str());
    unlink(err.c_str());
    return result;
}
