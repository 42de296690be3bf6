/*
 * Runs the records program as a child of the test. Start forks, has the system pick a port and
 * learns it from the line the child prints; Client connects to that port, so it is of use only
 * after a Start that succeeded. Kill ends the child and clears its number, after which the same
 * object can be started again.
 */
#include "tests/records_service/service_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/bounded_wait.h"

namespace {

// Far longer than a start or a stop takes on a loaded machine: only a hang reaches them.
constexpr std::chrono::seconds STARTING(60);
constexpr std::chrono::seconds STOPPING(60);

}  // namespace

bool ServiceProcess::Start(const std::vector<std::string>& arguments, std::string* error) {
    int out[2];
    if (pipe(out) != 0) {
        *error = "no pipe";
        return false;
    }
    std::vector<std::string> all = {RECORDS_PROGRAM, "--listen", "127.0.0.1:0"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t test = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The service dies with the test, even when CTest kills the test.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test may have died before the call above took effect, and then no signal would come.
        if (getppid() != test) _exit(127);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With this end left open, the pipe would not close when the child dies early.
    close(out[1]);
    // "velkor2-records: listening on http://127.0.0.1:PORT"
    std::string line;
    const bool in_time = ReadBy(out[0], &line, WaitClock::now() + STARTING, '\n');
    close(out[0]);
    const std::size_t colon = line.rfind(':');
    if (!in_time || line.find("listening on") == std::string::npos || colon == std::string::npos) {
        *error = "velkor2-records (process " + std::to_string(pid_) + ") " +
                 (in_time ? "did not listen"
                          : "wrote no line within " + std::to_string(STARTING.count()) + " s") +
                 ", killed: '" + line + "'";
        Kill(SIGKILL);
        return false;
    }
    port_ = std::stoi(line.substr(colon + 1));
    return true;
}

int ServiceProcess::Kill(int signal) {
    if (pid_ <= 0) return -1;
    int status = 0;
    const std::string hung = EndWithin(pid_, signal, STOPPING, "velkor2-records", &status);
    if (!hung.empty()) ADD_FAILURE() << hung;
    // Makes a later Kill, such as the destructor's, do nothing.
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

httplib::Client ServiceProcess::Client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(120, 0);
    return client;
}
