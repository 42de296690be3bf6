// The thread's message queue, the loop's clock and the keyboard state the queue keeps.
#include <cstring>
#include <deque>

#include "events/loop_count.h"
#include "pacing/tick_slot.h"
#include "winapi/window_layer.h"

namespace {

// Expose and shot act on the window when they reach the front of the queue; the loop never
// sees them.
enum class Entry { Message, Expose, Shot };

struct QueuedMessage {
    Entry entry;
    MSG msg;
};

std::deque<QueuedMessage> queue;
LoopCount counts;
// Step (3) of a poll has begun and its host may have more due: what it has enters one event at
// a time as the loop takes them, still ahead of any paint, so that memory holds one event and
// not every event due at a tick.
bool taking_due = false;

// The message each outside event enters the queue as; the argument becomes its wParam.
struct InputRoute {
    InputKind kind;
    Entry entry;
    UINT message;
};

constexpr InputRoute INPUT_ROUTES[] = {
    {InputKind::KeyDown, Entry::Message, WM_KEYDOWN},
    {InputKind::KeyUp, Entry::Message, WM_KEYUP},
    {InputKind::Command, Entry::Message, WM_COMMAND},
    {InputKind::Activate, Entry::Message, WM_ACTIVATEAPP},
    {InputKind::Expose, Entry::Expose, WM_NULL},
    {InputKind::Timer, Entry::Message, WM_TIMER},
    {InputKind::Close, Entry::Message, WM_CLOSE},
    {InputKind::Shot, Entry::Shot, WM_NULL},
};

void Append(Entry entry, HWND window, UINT message, WPARAM wparam) {
    queue.push_back({entry, {window, message, wparam, 0}});
}

// An outside event enters as the message it stands for; dropped when no window lives.
void AppendInput(const InputEvent& event) {
    HWND window = MainWindow();
    if (window == nullptr) return;
    for (const InputRoute& route : INPUT_ROUTES)
        if (route.kind == event.kind) Append(route.entry, window, route.message, event.argument);
}

// Step (1) of a poll: the first queued message still meant for a live window.
bool TakeQueued(MSG* msg) {
    while (!queue.empty()) {
        QueuedMessage taken = queue.front();
        queue.pop_front();
        HWND window = taken.msg.hwnd;
        // Messages for a window that has been destroyed are dropped.
        if (window != nullptr && !WindowAlive(window)) continue;
        if (taken.entry == Entry::Expose) {
            InvalidateRect(window, nullptr, TRUE);
            continue;
        }
        if (taken.entry == Entry::Shot) {
            CurrentHost().ShotTaken(window->surface);
            continue;
        }
        // The key counts as held from the moment its key-down leaves the queue.
        if (taken.msg.message == WM_KEYDOWN || taken.msg.message == WM_KEYUP)
            counts.KeyTaken(taken.msg.message == WM_KEYDOWN, taken.msg.wParam);
        *msg = taken.msg;
        return true;
    }
    return false;
}

// The next of what step (3) found due enters the queue; false once none is left.
bool TakeNextDue() {
    // Once the window is gone nothing more reaches it.
    taking_due = taking_due && MainWindow() != nullptr;
    InputEvent event;
    if (taking_due && CurrentHost().NextDue(counts.loop_ticks(), &event)) {
        AppendInput(event);
        return true;
    }
    taking_due = false;
    return false;
}

}  // namespace

void ResetMessageQueue() {
    queue.clear();
    counts = LoopCount{};
    taking_due = false;
}

LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                            bool loop_tick) {
    if (message == WM_PAINT) counts.CountPaint();
    LRESULT result = window->procedure(window, message, wparam, lparam);
    CurrentHost().MessageHandled(counts.Handled(message, wparam, loop_tick));
    return result;
}

void WaitForTickSlot() {
    CurrentHost().WaitForTickSlot();
    counts.TickComing();
}

// Always polls every window and every message, and always removes what it takes: the game
// asks for nothing else.
BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT) {
    if (msg == nullptr) return FALSE;
    for (;;) {
        if (TakeQueued(msg)) return TRUE;
        if (TakeNextDue()) continue;
        if (HWND window = InvalidWindow()) {
            *msg = {window, WM_PAINT, 0, 0};
            return TRUE;
        }
        if (MainWindow() == nullptr) return FALSE;
        // Step (3): what the host has due at this tick enters the queue.
        CurrentHost().BeginPoll(counts.loop_ticks());
        taking_due = true;
        if (!TakeNextDue()) return FALSE;
    }
}

BOOL TranslateMessage(const MSG*) {
    // No character messages: nothing in the game reads them.
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (msg == nullptr || !WindowAlive(msg->hwnd)) return 0;
    return CallWindowProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // A tick sent to a window that is gone is spent uncounted.
    bool loop_tick = counts.TakeTick(message == WM_TIMER && WindowAlive(window));
    if (!WindowAlive(window)) return 0;
    return CallWindowProcedure(window, message, wparam, lparam, loop_tick);
}

BOOL WaitMessage() {
    if (!queue.empty() || TakeNextDue() || InvalidWindow() != nullptr) return TRUE;
    if (MainWindow() == nullptr) return FALSE;
    InputEvent event;
    if (CurrentHost().WaitForInput(counts.loop_ticks(), &event)) AppendInput(event);
    return TRUE;
}

void PostQuitMessage(int exit_code) {
    Append(Entry::Message, nullptr, WM_QUIT, static_cast<WPARAM>(exit_code));
}

BOOL GetKeyboardState(BYTE* state) {
    if (state == nullptr) return FALSE;
    std::memcpy(state, counts.Keys(), KEY_CODES);
    return TRUE;
}
