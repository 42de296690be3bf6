/*
 * Writes one JSON line for a traced message. Write asks EventName whether the message belongs in
 * the trace, and AppendLine then sets the message's own numbers and the current GameState side by
 * side in a fixed order. The line goes to the end of text_, or through line_ to the file when one
 * was given.
 */
#include "replay/json_trace.h"

#include <cstdint>

#include "game/platform_calls.h"

namespace {

// The trace's "ev" for a handled message, or nullptr when the trace leaves it out.
const char* EventName(const HandledMessage& handled) {
    switch (handled.message) {
        case WM_ACTIVATEAPP:
            return "activate";
        case WM_KEYDOWN:
            return "key";
        case WM_COMMAND:
            return "command";
        case WM_TIMER:
            // One window message stands for two events here: loop_tick tells the loop's own tick
            // from other timer messages.
            return handled.loop_tick ? "tick" : "timer";
        case WM_PAINT:
            return "paint";
        default:
            return nullptr;
    }
}

// The state's numbers in the order every trace has them; readers compare lines as text.
struct StateField {
    const char* key;
    std::int32_t GameState::*value;
};

constexpr StateField STATE_FIELDS[] = {
    {"game_started", &GameState::game_started},
    {"ball_alive", &GameState::ball_alive},
    {"ball_x", &GameState::ball_x},
    {"ball_y", &GameState::ball_y},
    {"speed_divisor", &GameState::speed_divisor},
    {"fast_scroll", &GameState::fast_scroll},
    {"drift_mode", &GameState::drift_mode},
    {"app_active", &GameState::app_active},
    {"crashed", &GameState::crashed},
    {"crash_ticks", &GameState::crash_ticks},
    {"explosion_stage", &GameState::explosion_stage},
    {"goal_reached", &GameState::goal_reached},
    {"scroll_offset", &GameState::scroll_offset},
    {"scroll_counter", &GameState::scroll_counter},
    {"time_limit", &GameState::time_limit},
    {"time_elapsed", &GameState::time_elapsed},
};

// Starts with a comma, so a member must already stand before it; AppendLine therefore writes "ev"
// by hand. The key goes out as it is and must need no escaping.
void AppendKey(std::string* out, const char* key) {
    *out += ",\"";
    *out += key;
    *out += "\":";
}

// The length comes from the array's type, so a list follows its field's size: {3, 0, 7} gives
// [3,0,7].
template <std::size_t COUNT>
void AppendList(std::string* out, const std::int32_t (&values)[COUNT]) {
    *out += '[';
    for (std::size_t i = 0; i < COUNT; ++i) {
        if (i > 0) *out += ',';
        *out += std::to_string(values[i]);
    }
    *out += ']';
}

void AppendLine(std::string* out, const char* event_name, const HandledMessage& handled,
                const GameState& state) {
    // Only commands, activations and keys carry a wParam worth showing.
    bool shows_wparam = handled.message == WM_ACTIVATEAPP || handled.message == WM_KEYDOWN ||
                        handled.message == WM_COMMAND;
    // The other messages still get "w", as 0, so the lines all have the same members.
    std::uint64_t wparam = shows_wparam ? static_cast<std::uint64_t>(handled.wparam) : 0;

    *out += "{\"ev\":\"";
    *out += event_name;
    *out += '"';
    AppendKey(out, "w");
    *out += std::to_string(wparam);
    AppendKey(out, "t");
    *out += std::to_string(handled.loop_ticks);
    AppendKey(out, "p");
    *out += std::to_string(handled.paints);
    for (const StateField& field : STATE_FIELDS) {
        AppendKey(out, field.key);
        *out += std::to_string(state.*field.value);
    }
    AppendKey(out, "time_digits");
    AppendList(out, state.time_digits);
    AppendKey(out, "obstacles");
    *out += '[';
    for (int i = 0; i < OBSTACLE_COUNT; ++i) {
        const Obstacle& obstacle = state.obstacles[i];
        if (i > 0) *out += ',';
        // An obstacle is a bare list, so readers know its numbers by their place.
        const std::int32_t values[] = {obstacle.x, obstacle.y, obstacle.x_dir, obstacle.y_dir};
        AppendList(out, values);
    }
    *out += "]}\n";
}

}  // namespace

bool JsonTrace::Write(const HandledMessage& handled) {
    const char* event_name = EventName(handled);
    // Leaving a message out is no failure; false is kept for a write the file did not take.
    if (event_name == nullptr) return true;
    if (file_ == nullptr) {
        AppendLine(&text_, event_name, handled, state_);
        return true;
    }
    // The line is built whole before the file gets it, in a string reused from call to call.
    line_.clear();
    AppendLine(&line_, event_name, handled, state_);
    return file_->Write(line_);
}

void JsonTrace::Discard() {
    if (file_ != nullptr) file_->Discard();
    text_.clear();
}
