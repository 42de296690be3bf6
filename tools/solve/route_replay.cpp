#include "tools/solve/route_replay.h"

#include "app/commands.h"
#include "game/keys.h"

namespace {

void Add(Replay* replay, std::uint32_t tick, InputKind kind, std::uint32_t argument) {
    replay->events.push_back({tick, {kind, argument}});
}

}  // namespace

Replay RouteStart(int level) {
    Replay replay;
    Add(&replay, 0, InputKind::Command, CMD_LEVEL1 + static_cast<unsigned>(level - 1));
    Add(&replay, START_TICK, InputKind::KeyDown, VK_RETURN);
    Add(&replay, START_TICK, InputKind::KeyUp, VK_RETURN);
    return replay;
}

Replay RouteReplay(int level, const std::vector<int>& keys, const std::vector<KeyMask>& route) {
    Replay replay = RouteStart(level);
    KeyMask held = 0;
    for (std::size_t t = 0; t < route.size(); ++t) {
        // The keys of run tick t + 1 come after the loop tick before it.
        const std::uint32_t tick = START_TICK + static_cast<std::uint32_t>(t);
        for (std::size_t i = 0; i < keys.size(); ++i)
            if ((held >> i & 1) != 0 && (route[t] >> i & 1) == 0)
                Add(&replay, tick, InputKind::KeyUp, static_cast<std::uint32_t>(keys[i]));
        bool pressed = false;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if ((held >> i & 1) == 0 && (route[t] >> i & 1) != 0) {
                Add(&replay, tick, InputKind::KeyDown, static_cast<std::uint32_t>(keys[i]));
                pressed = true;
            }
        // A key-down ends fast scroll; the run also needs it from its first tick.
        if (pressed || t == 0) {
            Add(&replay, tick, InputKind::KeyDown, KEY_X);
            Add(&replay, tick, InputKind::KeyUp, KEY_X);
        }
        held = route[t];
    }
    // After the goal tick and its paint: every key let go, and the clear banner's picture. The
    // events also keep a headless run going until the goal tick has run.
    const std::uint32_t goal_tick = START_TICK + static_cast<std::uint32_t>(route.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        if ((held >> i & 1) != 0)
            Add(&replay, goal_tick, InputKind::KeyUp, static_cast<std::uint32_t>(keys[i]));
    Add(&replay, goal_tick, InputKind::Shot, 0);
    return replay;
}
