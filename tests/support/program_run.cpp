#include "tests/support/program_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/bounded_wait.h"
#include "tests/support/file_text.h"

namespace {

// Far longer than any run takes on a loaded machine, and shorter than CTest's own timeout: a
// hang is told as this run's, with what it wrote so far.
constexpr std::chrono::seconds HANG(600);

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
    const std::string hung = ReapWithin(run, HANG, program + " " + arguments, &status);
    ProgramRun result{hung.empty() && WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(out),
                      FileText(err)};
    if (!hung.empty()) result.err += hung + "\n";
    unlink(out.c_str());
    unlink(err.c_str());
    return result;
}
