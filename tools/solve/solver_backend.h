// Plays the start of a route through the game's own loop, runs the search from the state in
// which the loop is about to send the run's first tick, and then closes the window.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/backend.h"
#include "platform/replay_delivery.h"

class SolverBackend final : public Backend {
  public:
    SolverBackend(const Replay& start, std::function<void(HWND)> search)
        : cursor_(start), search_(std::move(search)) {}

    void WindowCreated(const char*, int, int) override {}
    void WindowDestroyed() override {}
    void DeliverDue(std::int64_t loop_ticks) override;
    void WaitForInput(std::int64_t loop_ticks) override;
    void BeforeLoopTick() override {}
    void PaintEnded(HDC) override {}
    void ShotTaken(HDC) override {}
    void MessageHandled(const HandledMessage&) override {}

  private:
    ReplayCursor cursor_;
    std::function<void(HWND)> search_;
    bool searching_ = false;
    bool searched_ = false;
};
