// What lies outside our window layer: where input comes from, where paints and traces go.
// The headless replay runner and the desktop window each implement it; main installs one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/input_event.h"
#include "platform/winapi.h"

struct HandledMessage {
    UINT message;
    WPARAM wparam;
    bool loop_tick;           // a WM_TIMER that the idle loop itself sent
    std::int64_t loop_ticks;  // T: ticks the loop has sent so far, this one included
    std::int64_t paints;      // WM_PAINTs handled so far, this one included
};

class Backend {
  public:
    virtual ~Backend() = default;
    // The main window exists now, with a client area of this size.
    virtual void WindowCreated(const char* title, int client_width, int client_height) = 0;
    // The game shows the main window for the first time.
    virtual void WindowShown() {}
    // The main window is gone; nothing is asked of the backend for it after this.
    virtual void WindowDestroyed() = 0;
    // Step (3) of a poll: queue, with QueueInput, every outside event due at loop tick T.
    virtual void DeliverDue(std::int64_t loop_ticks) = 0;
    // The queue is empty and the game inactive: block until something has been queued.
    virtual void WaitForInput(std::int64_t loop_ticks) = 0;
    // The loop is about to send its tick: hold it until its slot comes (pacing).
    virtual void BeforeLoopTick() = 0;
    // A paint ended: show the client surface as it now stands.
    virtual void PaintEnded(HDC client_surface) = 0;
    // A shot event reached the front of the queue while the window lives.
    virtual void ShotTaken(HDC client_surface) = 0;
    // The window procedure returned from a message (traces, recording).
    virtual void MessageHandled(const HandledMessage& handled) = 0;
    // The game has ended: complete every output; false with a one-line reason.
    virtual bool Finish(std::string* /*error*/) { return true; }
};

// Installs the backend the window layer talks to; nullptr puts back one that brings nothing.
void SetBackend(Backend* backend);

// Appends an event to the main window's queue as the message it stands for. Called by a
// backend from DeliverDue or WaitForInput; dropped when no window lives.
void QueueInput(const InputEvent& event);
