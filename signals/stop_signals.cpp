/*
 * Turns the first stop signal into something the program can ask for or wait on: one handler keeps
 * its number in a flag and writes a byte to a pipe. CatchStopSignals must run before the
 * descriptor is of use, and draining the pipe leaves the number in place.
 */
#include "signals/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

struct StopSignal {
    int number;
    const char* name;
};

constexpr StopSignal STOP_SIGNALS[] = {
    {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},
    {SIGTERM, "SIGTERM"}, {SIGUSR1, "SIGUSR1"},
};

volatile std::sig_atomic_t caught = 0;
int wake_pipe[2] = {-1, -1};

// Only what is async-signal-safe: a flag and a byte in a non-blocking pipe.
void OnStopSignal(int signal) {
    // write may change errno under the code that the signal interrupted.
    const int saved_errno = errno;
    if (caught == 0) caught = signal;
    const char byte = 1;
    ssize_t ignored = write(wake_pipe[1], &byte, 1);
    (void)ignored;
    errno = saved_errno;
}

void Install(int flags) {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // The reset is per signal, so after a SIGINT the first SIGTERM is still caught.
    action.sa_flags = flags | SA_RESETHAND;
    for (const StopSignal& stop : STOP_SIGNALS)
        sigaction(stop.number, &action, nullptr);
}

void Mask(int how) {
    sigset_t stops;
    sigemptyset(&stops);
    for (const StopSignal& stop : STOP_SIGNALS)
        sigaddset(&stops, stop.number);
    sigprocmask(how, &stops, nullptr);
}

}  // namespace

void CatchStopSignals() {
    // A second call keeps the pipe it has; when pipe2 fails, the descriptor stays -1 and only the
    // flag works.
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = -1;
    std::signal(SIGPIPE, SIG_IGN);
    Install(0);
    // Last, as a signal held back arrives at once and needs the handler and the pipe.
    ReleaseStopSignals();
}

void HoldStopSignals() {
    Mask(SIG_BLOCK);
}

void ReleaseStopSignals() {
    Mask(SIG_UNBLOCK);
}

void RestartInterruptedCalls() {
    // Once one has come, its handler is gone and the second takes the default action.
    if (caught == 0) Install(SA_RESTART);
}

int CaughtStopSignal() {
    return caught;
}

int StopSignalDescriptor() {
    return wake_pipe[0];
}

void ClearStopSignalDescriptor() {
    char bytes[64];
    while (wake_pipe[0] >= 0 && read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

const char* StopSignalName(int signal) {
    for (const StopSignal& stop : STOP_SIGNALS)
        if (stop.number == signal) return stop.name;
    return "a signal";
}
