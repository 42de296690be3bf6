// The stop signals in the node runner. Node hands a signal to JavaScript only between tasks,
// and a run is one long task: now and then the run lets the event loop turn, and the handlers
// set down what came.
#include <emscripten.h>

#include "signals/stop_signals.h"

namespace {

// Polls between two turns of the event loop: often enough to stop at once, rare enough to cost
// nothing.
constexpr int POLLS_A_TURN = 4096;

int caught = 0;
int polls = 0;

// Once each, as a second of the same takes its default action on Linux.
EM_JS(void, ListenForStopSignals, (), {
    Module.stopSignal = 0;
    const names = [ "SIGHUP", "SIGINT", "SIGQUIT", "SIGUSR1", "SIGTERM" ];
    const numbers = [ 1, 2, 3, 10, 15 ];
    names.forEach(function(name, i) {
        process.once(
            name, function() { Module.stopSignal = Module.stopSignal || numbers[i]; });
    });
});

EM_ASYNC_JS(int, TurnEventLoop, (), {
    await new Promise(function(resolve) { setImmediate(resolve); });
    return Module.stopSignal;
});

}  // namespace

void CatchStopSignals() {
    ListenForStopSignals();
}

void RestartInterruptedCalls() {}

// Every function that can be on the stack here is named in linux/CMakeLists.txt, where the
// turn is made possible.
int CaughtStopSignal() {
    if (caught == 0 && ++polls % POLLS_A_TURN == 0) caught = TurnEventLoop();
    return caught;
}

int StopSignalDescriptor() {
    return -1;
}

void ClearStopSignalDescriptor() {}

const char* StopSignalName(int signal) {
    switch (signal) {
        case 1:
            return "SIGHUP";
        case 2:
            return "SIGINT";
        case 3:
            return "SIGQUIT";
        case 15:
            return "SIGTERM";
        case 10:
            return "SIGUSR1";
    }
    return "a signal";
}
