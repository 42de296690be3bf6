// Plays the start of a route through the game's own loop, runs the search from the state in
// which the loop is about to send the run's first tick, and then closes the window. While the
// search runs, the events it asks for are what is due.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "replay/replay_cursor.h"
#include "winapi/host.h"

class SolverHost final : public Host {
  public:
    SolverHost(const Replay& start, std::function<void(HWND, SolverHost&)> search)
        : cursor_(start), search_(std::move(search)) {}

    // Due at the next poll, ahead of anything else.
    void Deliver(const InputEvent& event) { pending_.push_back(event); }

    void WindowCreated(const char*, int, int) override {}
    void WindowDestroyed() override {}
    void BeginPoll(std::int64_t loop_ticks) override;
    bool NextDue(std::int64_t loop_ticks, InputEvent* event) override;
    bool WaitForInput(std::int64_t loop_ticks, InputEvent* event) override;
    void WaitForTickSlot() override {}
    void PaintEnded(HDC) override {}
    void ShotTaken(HDC) override {}
    void MessageHandled(const HandledMessage&) override {}

  private:
    ReplayCursor cursor_;
    std::function<void(HWND, SolverHost&)> search_;
    std::deque<InputEvent> pending_;
    bool searching_ = false;
    bool searched_ = false;
};
