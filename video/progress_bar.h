// A one-line bar on a terminal for a long run: ticks done, the total, and the time left.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

class ProgressBar {
  public:
    // Shows nothing unless `stream` is a terminal; nullptr for none.
    ProgressBar(std::FILE* stream, std::int64_t total_ticks);
    // Redraws, at most a few times a second.
    void Update(std::int64_t ticks_done);
    // Clears the line for what is printed next.
    void End();

  private:
    using Clock = std::chrono::steady_clock;

    std::FILE* stream_;
    std::int64_t total_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point drawn_{};
    bool shown_ = false;
};
