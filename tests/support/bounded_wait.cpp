/*
 * Waits for a child in two steps: first see that it has exited without reaping it, then signal its
 * group if needed and reap it. The order matters, because an unreaped child keeps its process id
 * from being reused, so a kill cannot hit a stranger. Waiting for output follows the same deadline
 * scheme with poll.
 */
#include "tests/support/bounded_wait.h"

#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {

// Never negative, since poll takes a negative timeout as no limit.
int MillisecondsTo(WaitClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WaitClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// WNOWAIT leaves the child to be reaped later. With WNOHANG and no exit, si_pid stays 0. A failing
// waitid counts as exited, so the wait does not go on for a child that is not there.
bool HasExited(pid_t child) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid == child;
}

// Kills the hung child: the line that says so.
std::string Killed(pid_t child, const std::string& what, std::chrono::seconds waited,
                   const std::string& since, int* status) {
    KillAndReap(child, status);
    return what + " (process " + std::to_string(child) + "): still running " +
           std::to_string(waited.count()) + " s" + since + ", killed";
}

}  // namespace

bool ExitsBy(pid_t child, WaitClock::time_point deadline) {
    // A pidfd wakes us as the child ends; where the kernel has none, short polls.
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    // Checked once before the loop, so a deadline already past still gets a true answer.
    bool exited = HasExited(child);
    while (!exited && WaitClock::now() < deadline) {
        if (ended >= 0) {
            pollfd ready{ended, POLLIN, 0};
            poll(&ready, 1, MillisecondsTo(deadline));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        exited = HasExited(child);
    }
    if (ended >= 0) close(ended);
    return exited;
}

void KillAndReap(pid_t child, int* status) {
    // A negative id signals the whole group, used only when the child leads it; otherwise the
    // group could be our own.
    kill(getpgid(child) == child ? -child : child, SIGKILL);
    waitpid(child, status, 0);
}

std::string ReapWithin(pid_t child, std::chrono::seconds within, const std::string& what,
                       int* status) {
    if (!ExitsBy(child, WaitClock::now() + within)) return Killed(child, what, within, "", status);
    waitpid(child, status, 0);
    return "";
}

std::string EndWithin(pid_t child, int signal, std::chrono::seconds within, const std::string& what,
                      int* status) {
    // Asked before the signal goes out and kept for the second kill below.
    const bool leads = getpgid(child) == child;
    kill(leads ? -child : child, signal);
    if (!ExitsBy(child, WaitClock::now() + within))
        return Killed(child, what, within, std::string(" after SIG") + sigabbrev_np(signal),
                      status);
    // What its group started ends with it, while the group is still ours alone.
    if (leads) kill(-child, SIGKILL);
    waitpid(child, status, 0);
    return "";
}

bool ReadBy(int from, std::string* text, WaitClock::time_point deadline, int stop) {
    for (;;) {
        pollfd ready{from, POLLIN, 0};
        const int polled = poll(&ready, 1, MillisecondsTo(deadline));
        if (polled == 0) return false;
        if (polled < 0) continue;
        char buffer[256];
        // With a stop byte, reads one byte at a time so that nothing after it is taken from the
        // pipe.
        const ssize_t got = read(from, buffer, stop < 0 ? sizeof buffer : 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;
        text->append(buffer, static_cast<std::size_t>(got));
        if (stop >= 0 && buffer[0] == stop) return true;
    }
}
