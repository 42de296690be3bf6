// What lies outside our window layer: where input comes from, how the loop is paced, where
// paints go. The queue asks the host for what is due and appends it itself; a host never calls
// into the queue. The program's main installs one host.
#pragma once

#include <cstdint>
#include <string>

#include "events/handled_message.h"
#include "events/input_event.h"
#include "winapi/face/winapi.h"

class Host {
  public:
    virtual ~Host() = default;
    // The main window exists now, with a client area of this size.
    virtual void WindowCreated(const char* title, int client_width, int client_height) = 0;
    // The game shows the main window for the first time.
    virtual void WindowShown() {}
    // The main window is gone; nothing is asked of the host for it after this.
    virtual void WindowDestroyed() = 0;
    // Step (3) of a poll begins with the queue empty: take in what is pending outside.
    virtual void BeginPoll(std::int64_t loop_ticks) = 0;
    // The next outside event due at loop tick T, in order; false when none is due now.
    virtual bool NextDue(std::int64_t loop_ticks, InputEvent* event) = 0;
    // The queue is empty and the game inactive: block until one event comes; false when none
    // will.
    virtual bool WaitForInput(std::int64_t loop_ticks, InputEvent* event) = 0;
    // The loop is about to send its tick: hold it until its slot comes.
    virtual void WaitForTickSlot() = 0;
    // A paint ended: show the client surface as it now stands.
    virtual void PaintEnded(HDC client_surface) = 0;
    // A shot event reached the front of the queue while the window lives.
    virtual void ShotTaken(HDC client_surface) = 0;
    // The window procedure returned from a message (traces).
    virtual void MessageHandled(const HandledMessage& handled) = 0;
    // The game has ended: complete every output; false with a one-line reason.
    virtual bool Finish(std::string* /*error*/) { return true; }
};

// Installs the host the window layer asks; nullptr puts back one that brings nothing.
void SetHost(Host* host);
