#include "records/run_watch.h"

#include "app/commands.h"
#include "game/platform_calls.h"

namespace {

int LevelOf(std::int32_t speed_divisor) {
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        if (LEVEL_DIVISORS[level] == speed_divisor) return level + 1;
    }
    return 0;
}

}  // namespace

void RunWatch::Start(std::int64_t loop_ticks) {
    running_ = true;
    goal_reached_ = false;
    run_ = RunResult{};
    run_.first_tick = loop_ticks;
    run_.level = LevelOf(state_.speed_divisor);
    // A Reset and the program's start both leave the counter at 0; a clear leaves it at the
    // course's end, where the next run starts.
    run_.fresh = state_.scroll_counter == 0 && state_.time_elapsed == 0;
    run_.clock_left = state_.time_limit - state_.time_elapsed;
    // A crash left standing by a clear freezes the run from its first tick.
    if (state_.crashed == 1) End(RunOutcome::Crash);
}

void RunWatch::End(RunOutcome outcome) {
    running_ = false;
    run_.outcome = outcome;
    run_.last_tick = loop_ticks_;
    results_.push_back(run_);
}

void RunWatch::MessageHandled(const HandledMessage& handled) {
    const std::int32_t started_before = started_;
    started_ = state_.game_started;
    loop_ticks_ = handled.loop_ticks;
    if (!running_) {
        if (handled.message == WM_KEYDOWN && started_before == 0 && state_.game_started == 1)
            Start(handled.loop_ticks);
        return;
    }
    switch (handled.message) {
        case WM_TIMER:
            ++run_.ticks;
            run_.clock_left = state_.time_limit - state_.time_elapsed;
            if (state_.crashed == 1) {
                End(RunOutcome::Crash);
            } else if (!goal_reached_ && state_.goal_reached == 1) {
                goal_reached_ = true;
                goal_ticks_ = run_.ticks;
            }
            break;
        case WM_PAINT:
            run_.clock_left = state_.time_limit - state_.time_elapsed;
            if (state_.crashed == 1) {
                End(RunOutcome::TimeOut);
            } else if (goal_reached_ && state_.game_started == 0) {
                run_.ticks = goal_ticks_;
                End(RunOutcome::Clear);
            }
            break;
        case WM_COMMAND:
            // The clock left is the one before the command: a Reset sets a budget of its own.
            if (handled.wparam == CMD_RESET) End(RunOutcome::Reset);
            if (handled.wparam == CMD_QUIT) End(RunOutcome::Quit);
            break;
    }
}

void RunWatch::GameEnded() {
    if (running_) End(RunOutcome::Unfinished);
}
