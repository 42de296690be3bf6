/*
 * Formats one traced message and the game state as a line of JSON. TraceEventName picks the name,
 * and a caller drops the message when it gets nullptr; otherwise the name goes to AppendTraceLine,
 * which builds the line in pieces at the end of the caller's string.
 */
#include "replay/trace_line.h"

#include <cinttypes>
#include <cstdio>

#include "game/platform_calls.h"

const char* TraceEventName(const HandledMessage& handled) {
    switch (handled.message) {
        case WM_ACTIVATEAPP:
            return "activate";
        case WM_KEYDOWN:
            return "key";
        case WM_COMMAND:
            return "command";
        case WM_TIMER:
            // Two kinds of timer message share WM_TIMER, and loop_tick tells them apart in the
            // trace.
            return handled.loop_tick ? "tick" : "timer";
        case WM_PAINT:
            return "paint";
        default:
            return nullptr;
    }
}

// event_name goes between the quotes as it is, with no JSON escaping, so it must not be nullptr or
// hold quotes or backslashes.
void AppendTraceLine(std::string* out, const char* event_name, const HandledMessage& handled,
                     const GameState& state) {
    // Only commands, activations and keys carry a wParam worth showing.
    bool shows_wparam = handled.message == WM_ACTIVATEAPP || handled.message == WM_KEYDOWN ||
                        handled.message == WM_COMMAND;
    // The other messages write 0, so the "w" key is present in each line.
    std::uint64_t wparam = shows_wparam ? static_cast<std::uint64_t>(handled.wparam) : 0;

    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "{\"ev\":\"%s\",\"w\":%" PRIu64 ",\"t\":%" PRId64 ",\"p\":%" PRId64
                  ",\"game_started\":%d,\"ball_alive\":%d,\"ball_x\":%d,\"ball_y\":%d"
                  ",\"speed_divisor\":%d,\"fast_scroll\":%d,\"drift_mode\":%d,\"app_active\":%d",
                  event_name, wparam, handled.loop_ticks, handled.paints, state.game_started,
                  state.ball_alive, state.ball_x, state.ball_y, state.speed_divisor,
                  state.fast_scroll, state.drift_mode, state.app_active);
    *out += buffer;
    // The buffer is used again for each piece, so each must be appended to the output before the
    // next is formatted.
    std::snprintf(buffer, sizeof buffer,
                  ",\"crashed\":%d,\"crash_ticks\":%d,\"explosion_stage\":%d,\"goal_reached\":%d"
                  ",\"scroll_offset\":%d,\"scroll_counter\":%d,\"time_limit\":%d"
                  ",\"time_elapsed\":%d,\"time_digits\":[%d,%d,%d,%d],\"obstacles\":[",
                  state.crashed, state.crash_ticks, state.explosion_stage, state.goal_reached,
                  state.scroll_offset, state.scroll_counter, state.time_limit, state.time_elapsed,
                  state.time_digits[0], state.time_digits[1], state.time_digits[2],
                  state.time_digits[3]);
    *out += buffer;
    // The comma goes before each obstacle but the first, as JSON allows none after the last.
    for (int i = 0; i < OBSTACLE_COUNT; ++i) {
        const Obstacle& obstacle = state.obstacles[i];
        std::snprintf(buffer, sizeof buffer, "%s[%d,%d,%d,%d]", i == 0 ? "" : ",", obstacle.x,
                      obstacle.y, obstacle.x_dir, obstacle.y_dir);
        *out += buffer;
    }
    *out += "]}\n";
}
