// The Windows host stands between the real message loop and the game's window procedure, so
// that a replay enters the real queue at the point where the Linux layer delivers it: once the
// queue is empty and no paint is pending. An empty queue cannot be seen from inside Windows, so
// the host keeps one message of its own, the delivery point, behind everything it posts; when
// the loop takes it, all before it has been handled.
#include "windows/replay_host.h"

#include <windows.h>

#include <chrono>
#include <cstdint>

#include "app/shell.h"
#include "events/loop_count.h"
#include "game/game_state.h"
#include "replay/input_journal.h"
#include "replay/recorder.h"

namespace {

constexpr UINT WM_DELIVERY_POINT = WM_APP + 1;
constexpr UINT WM_EXPOSE_EVENT = WM_APP + 2;
// Marks the messages the host posts, apart from the same messages that Windows brings live.
constexpr LPARAM FROM_HOST = 0x56324854;
// The events posted ahead of one delivery point: far below the 10,000 messages a thread's
// queue holds on Windows, so that a tick with millions due never overflows it.
constexpr int BATCH = 1000;

struct Host {
    HostOptions options;
    std::optional<Recorder> recorder;
    std::optional<InputJournal> journal;
    HHOOK creation_hook = nullptr;
    HWND window = nullptr;
    WNDPROC game_procedure = nullptr;
    LoopCount counts;
    bool delivery_posted = false;
    bool started = false;  // the first paint has run
    bool start_activated = false;
    bool close_sent = false;
    bool waiting = false;      // inactive, nothing to deliver: the loop sits in WaitMessage
    bool taking_due = false;   // a poll's due events are still being posted, batch by batch
    std::uint64_t queued = 0;  // events delivered so far
    std::uint64_t queued_at_poll = 0;
    std::string post_error;
    bool recording_written = false;
    std::string record_error;
};

Host* host = nullptr;

bool ReplayFinished() {
    return !host->journal->ReplayPlaying();
}

// Live input counts once the replay is over; a headless run has none.
bool LiveInputOn() {
    return !host->options.headless && ReplayFinished();
}

void PostDeliveryPoint() {
    if (host->delivery_posted || host->window == nullptr) return;
    host->delivery_posted = true;
    PostMessageA(host->window, WM_DELIVERY_POINT, 0, 0);
}

// The message an event stands for; WM_NULL for none.
UINT MessageOf(const InputEvent& event) {
    switch (event.kind) {
        case InputKind::KeyDown:
            return WM_KEYDOWN;
        case InputKind::KeyUp:
            return WM_KEYUP;
        case InputKind::Command:
            return WM_COMMAND;
        case InputKind::Activate:
            return WM_ACTIVATEAPP;
        case InputKind::Expose:
            return WM_EXPOSE_EVENT;
        case InputKind::Timer:
            return WM_TIMER;
        case InputKind::Close:
            return WM_CLOSE;
        case InputKind::Shot:
            // Shots are the headless Linux runner's; a window has none.
            break;
    }
    return WM_NULL;
}

// Posts the message an event stands for, behind what the queue holds. A queue that refuses it
// ends the game: an event lost would make it another game.
void Deliver(const InputEvent& event) {
    if (host->window == nullptr) return;
    // A shot posts nothing, but counts as delivered: the delivery point comes again after it.
    ++host->queued;
    const UINT message = MessageOf(event);
    if (message == WM_NULL) return;
    // No mark on a timer: DispatchMessage calls a WM_TIMER's lParam as a timer procedure.
    const LPARAM mark = message == WM_TIMER ? 0 : FROM_HOST;
    if (PostMessageA(host->window, message, event.argument, mark)) return;
    if (host->post_error.empty())
        host->post_error = "the message queue refused an event at tick " +
                           std::to_string(host->counts.loop_ticks()) + "; the game was ended";
    DestroyWindow(host->window);
}

void CloseOnce() {
    if (host->close_sent) return;
    host->close_sent = true;
    Deliver({InputKind::Close, 0});
}

// Step (3) of the Linux poll, then what its wait would deliver when the loop is about to wait.
// What is due goes out in batches, each behind a delivery point that brings the next, before
// anything else: posted messages come ahead of a paint or a tick on Windows.
void ReachDeliveryPoint() {
    const std::int64_t t = host->counts.loop_ticks();
    if (!host->taking_due) {
        // A pending paint comes before any delivery; it is the paint the loop would take next.
        UpdateWindow(host->window);
        if (!IsWindow(host->window)) return;
        if (host->options.headless && ReplayFinished()) {
            CloseOnce();
            return;
        }
        host->journal->BeginPoll(t);
        host->taking_due = true;
        host->queued_at_poll = host->queued;
    }
    InputEvent event;
    for (int posted = 0; posted < BATCH; ++posted) {
        if (!host->journal->NextDue(t, &event)) {
            host->taking_due = false;
            break;
        }
        Deliver(event);
    }
    if (!IsWindow(host->window)) return;
    if (host->taking_due) {
        PostDeliveryPoint();
        return;
    }
    if (host->queued == host->queued_at_poll && game.app_active != 1) {
        // The loop waits now; no tick can pass while it does, so the next event comes now,
        // recorded a tick on, as the Linux wait delivers it.
        if (host->journal->TakeForWait(t, &event))
            Deliver(event);
        else
            host->waiting = true;
    }
    if (host->queued != host->queued_at_poll) PostDeliveryPoint();
}

void Hold(const InputEvent& event) {
    if (!LiveInputOn()) return;
    host->journal->AddLive(event);
    if (host->waiting) {
        host->waiting = false;
        PostDeliveryPoint();
    }
}

void Trace(UINT message, WPARAM wparam, bool loop_tick) {
    const HandledMessage handled = host->counts.Handled(message, wparam, loop_tick);
    if (host->options.runs != nullptr) host->options.runs->MessageHandled(handled);
    if (host->options.trace != nullptr) host->options.trace->Write(handled);
}

LRESULT CallGame(HWND window, UINT message, WPARAM wparam, LPARAM lparam, bool loop_tick = false) {
    LRESULT result = CallWindowProcA(host->game_procedure, window, message, wparam, lparam);
    Trace(message, wparam, loop_tick);
    return result;
}

// Once, when the window is gone, as on Linux.
void WriteRecording() {
    if (!host->recorder || host->recording_written) return;
    host->recording_written = true;
    host->recorder->Finish(&host->record_error);
}

LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_DELIVERY_POINT:
            host->delivery_posted = false;
            ReachDeliveryPoint();
            return 0;
        case WM_EXPOSE_EVENT:
            // The whole client area, its background to be erased: the real WM_ERASEBKGND
            // follows in the paint.
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (lparam != FROM_HOST) {
                Hold({message == WM_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp,
                      static_cast<std::uint32_t>(wparam & 0xFF)});
                return 0;
            }
            // The key counts as held from the moment its message is taken, as on Linux.
            host->counts.KeyTaken(message == WM_KEYDOWN, wparam);
            return CallGame(window, message, wparam, lparam);
        case WM_COMMAND:
        case WM_CLOSE:
            if (lparam != FROM_HOST) {
                Hold({message == WM_COMMAND ? InputKind::Command : InputKind::Close,
                      static_cast<std::uint32_t>(wparam)});
                return 0;
            }
            return CallGame(window, message, wparam, lparam);
        case WM_ACTIVATEAPP:
            // Showing the window activates the game, as the start of every run does on Linux.
            if (lparam != FROM_HOST && !host->started && wparam == TRUE && !host->start_activated) {
                host->start_activated = true;
                return CallGame(window, message, wparam, lparam);
            }
            if (lparam != FROM_HOST) {
                Hold({InputKind::Activate, static_cast<std::uint32_t>(wparam)});
                return 0;
            }
            return CallGame(window, message, wparam, lparam);
        case WM_TIMER: {
            bool loop_tick = host->counts.TakeTick(true);
            // The thread's own key state follows the hardware; the game's snapshot must see
            // the keys the host has delivered, live or replayed, and nothing else.
            // SetKeyboardState only reads the bytes.
            SetKeyboardState(const_cast<BYTE*>(host->counts.Keys()));
            return CallGame(window, message, wparam, lparam, loop_tick);
        }
        case WM_PAINT: {
            // Where the system did not activate the game on showing it (another program
            // holds the foreground), the run still starts active, as every run does.
            if (!host->start_activated) {
                host->start_activated = true;
                CallGame(window, WM_ACTIVATEAPP, TRUE, FROM_HOST);
            }
            host->counts.CountPaint();
            LRESULT result = CallGame(window, message, wparam, lparam);
            if (!host->started) {
                host->started = true;
                PostDeliveryPoint();
            }
            return result;
        }
        case WM_DESTROY: {
            LRESULT result = CallWindowProcA(host->game_procedure, window, message, wparam, lparam);
            host->window = nullptr;
            host->journal->WindowGone();
            WriteRecording();
            return result;
        }
        default:
            return CallWindowProcA(host->game_procedure, window, message, wparam, lparam);
    }
}

// The game's window is the one whose class names the game's procedure; it is taken over
// before its first message, so the trace sees WM_CREATE's effects and every message after.
LRESULT CALLBACK WatchCreation(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_CREATEWND && host->window == nullptr) {
        HWND window = reinterpret_cast<HWND>(wparam);
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)) == WndProc) {
            host->window = window;
            host->game_procedure = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HostProcedure)));
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

void InstallReplayHost(HostOptions options) {
    static Host installed;
    host = &installed;
    host->options = std::move(options);
    if (host->options.record != nullptr) {
        host->recorder.emplace(host->options.record);
        host->recorder->NameProgram(VELKOR2_VERSION);
        host->recorder->DescribeHost("windows", host->options.speed);
    }
    host->journal.emplace(
        host->options.replay ? std::move(*host->options.replay) : Replay{},
        host->recorder ? &*host->recorder : nullptr, [] {
            const auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
            return std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count();
        });
    host->creation_hook = SetWindowsHookExA(WH_CBT, WatchCreation, nullptr, GetCurrentThreadId());
}

void NoteLoopTick() {
    if (host == nullptr) return;
    host->counts.TickComing();
    PostDeliveryPoint();
}

bool FinishReplayHost(std::string* error) {
    if (host == nullptr) return true;
    UnhookWindowsHookEx(host->creation_hook);
    WriteRecording();
    if (!host->post_error.empty()) {
        *error = host->post_error;
        return false;
    }
    if (!host->record_error.empty()) {
        *error = host->record_error;
        return false;
    }
    return host->options.trace == nullptr || host->options.trace->Finish(error);
}
