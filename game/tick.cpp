#include "game/course.h"
#include "game/game.h"
#include "game/keys.h"
#include "game/lifecycle.h"

namespace {

struct SteeringKey {
    int key;
    int32_t dx;
    int32_t dy;
};

// Every held key adds its move, so keypad and arrow keys sum and opposites cancel.
constexpr SteeringKey STEERING[] = {
    {VK_NUMPAD4, -4, 0},  {VK_NUMPAD6, 4, 0},  {VK_NUMPAD8, 0, -4}, {VK_NUMPAD2, 0, 4},
    {VK_NUMPAD7, -3, -3}, {VK_NUMPAD9, 3, -3}, {VK_NUMPAD1, -3, 3}, {VK_NUMPAD3, 3, 3},
    {VK_LEFT, -4, 0},     {VK_RIGHT, 4, 0},    {VK_UP, 0, -4},      {VK_DOWN, 0, 4},
};

void ScrollStep() {
    if (game.scroll_offset >= SCROLL_END) return;
    game.scroll_counter += game.fast_scroll == 1 ? 2 : 1;
    game.scroll_offset = game.scroll_counter / game.speed_divisor;
}

void SteeringStep(const BYTE* keys) {
    for (const SteeringKey& steer : STEERING) {
        if (keys[steer.key] & KEY_HELD) {
            game.ball_x += steer.dx;
            game.ball_y += steer.dy;
        }
    }
}

}  // namespace

void GameTick(HWND window) {
    if (game.game_started != 1) return;
    RunCrashTickRules(window);
    if (game.explosion_stage == 0) {
        InvalidateRect(window, nullptr, FALSE);
        ScrollStep();
        if (game.drift_mode == 1) game.ball_y += 3 - game.speed_divisor;
        MoveObstacles();
        BYTE keys[KEY_CODES] = {};
        // A snapshot that cannot be taken counts as no key held.
        const bool snapshot_taken = GetKeyboardState(keys) != 0;
        if (game.drift_mode == 0 && snapshot_taken) SteeringStep(keys);
    }
    CheckBall();
}

void HandleKeyDown(WPARAM key) {
    const int k = static_cast<int>(key & 0xFF);
    if (k == VK_NUMPAD5 || k == VK_RETURN) game.game_started = 1;
    // Any other key-down ends a mode; the start key therefore begins every run without them.
    game.drift_mode = k == KEY_Z && game.game_started == 1 ? 1 : 0;
    game.fast_scroll = k == KEY_X && game.game_started == 1 ? 1 : 0;
}
