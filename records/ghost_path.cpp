/*
 * Turns one run into a list of ball positions. Read takes them from trace text and MessageHandled
 * from live messages, and both feed Step, which alone decides when the run starts, gains a point
 * and ends. Only Read clears earlier points, so an object fed by messages holds one run.
 */
#include "records/ghost_path.h"

#include <cstdlib>
#include <string>

#include "game/platform_calls.h"

namespace {

// The integer after "key": in a trace line; false when the line has none.
bool Field(std::string_view line, const char* key, std::int32_t* value) {
    // With its quotes and colon the key cannot match inside a longer name. The 12 characters
    // copied below hold any 32-bit number, sign included, and give strtol the ending zero a view
    // lacks.
    const std::string quoted = std::string("\"") + key + "\":";
    const std::size_t at = line.find(quoted);
    if (at == std::string_view::npos) return false;
    *value = static_cast<std::int32_t>(
        std::strtol(std::string(line.substr(at + quoted.size(), 12)).c_str(), nullptr, 10));
    return true;
}

}  // namespace

bool GhostPath::Step(bool key, bool tick, std::int32_t started, std::int32_t crashed,
                     std::int32_t x, std::int32_t course_y) {
    if (ended_) return false;
    // The start key adds point 0 without looking at crashed; a crash already standing ends the run
    // at the next message.
    if (!running_ && key && started == 1) {
        running_ = true;
        points_.push_back({x, course_y});
    } else if (running_ && (started == 0 || crashed == 1)) {
        // Tested before the tick, so the message that ends the run adds no point.
        ended_ = true;
    } else if (running_ && tick) {
        points_.push_back({x, course_y});
    }
    return !ended_;
}

void GhostPath::Read(std::string_view trace) {
    *this = GhostPath{};
    while (!trace.empty()) {
        const std::size_t end = trace.find('\n');
        const std::string_view line = trace.substr(0, end);
        trace = end == std::string_view::npos ? std::string_view() : trace.substr(end + 1);
        std::int32_t started = 0, x = 0, y = 0, scroll = 0, crashed = 0;
        if (!Field(line, "game_started", &started) || !Field(line, "ball_x", &x) ||
            !Field(line, "ball_y", &y) || !Field(line, "scroll_offset", &scroll) ||
            !Field(line, "crashed", &crashed))
            continue;
        const bool key = line.find("\"ev\":\"key\"") != std::string_view::npos;
        // A replay's extra timer is a game tick too, as RunWatch counts it.
        const bool tick = line.find("\"ev\":\"tick\"") != std::string_view::npos ||
                          line.find("\"ev\":\"timer\"") != std::string_view::npos;
        // Taking the scroll off gives a course position: y 300 at scroll 120 is stored as 180, and
        // At with scroll 150 draws it at 330.
        if (!Step(key, tick, started, crashed, x, y - scroll)) return;
    }
}

void GhostPath::MessageHandled(const HandledMessage& handled, const GameState& state) {
    // The state changes only where the trace has a line, so every message may be looked at.
    Step(handled.message == WM_KEYDOWN, handled.message == WM_TIMER, state.game_started,
         state.crashed, state.ball_x, state.ball_y - state.scroll_offset);
}

bool GhostPath::At(std::int64_t ticks, std::int32_t scroll_offset, int* x, int* y) const {
    // Three points answer ticks 0 to 2; otherwise *x and *y stay untouched.
    if (ticks < 0 || ticks >= static_cast<std::int64_t>(points_.size())) return false;
    const Point& point = points_[static_cast<std::size_t>(ticks)];
    *x = point.x;
    *y = point.course_y + scroll_offset;
    return true;
}

std::vector<std::int32_t> GhostPath::Flat() const {
    std::vector<std::int32_t> flat;
    flat.reserve(points_.size() * 2);
    for (const Point& point : points_) {
        flat.push_back(point.x);
        flat.push_back(point.course_y);
    }
    return flat;
}
