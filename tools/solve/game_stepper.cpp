#include "tools/solve/game_stepper.h"

#include <cstring>
#include <utility>

#include "platform/backend.h"

namespace {

constexpr int KEY_X = 0x58;  // fast scroll

}  // namespace

GameStepper::GameStepper(HWND window, std::vector<int> keys)
    : window_(window), keys_(std::move(keys)) {}

GameState WithoutBall(const GameState& state) {
    GameState rest = state;
    rest.ball_x = 0;
    rest.ball_y = 0;
    return rest;
}

bool SameState(const GameState& a, const GameState& b) {
    // Nothing but 32-bit fields: no padding to compare.
    return std::memcmp(&a, &b, sizeof(GameState)) == 0;
}

void GameStepper::Deliver(InputKind kind, int key) {
    QueueInput({kind, static_cast<std::uint32_t>(key)});
    MSG message;
    // What was just queued comes out ahead of any paint.
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void GameStepper::Tick(const GameState& from, KeyMask held) {
    game = from;
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if ((held_ >> i & 1) != 0 && (held >> i & 1) == 0) Deliver(InputKind::KeyUp, keys_[i]);
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if ((held_ >> i & 1) == 0 && (held >> i & 1) != 0) Deliver(InputKind::KeyDown, keys_[i]);
    held_ = held;
    // Every key-down ends fast scroll; X after them starts it again.
    Deliver(InputKind::KeyDown, KEY_X);
    Deliver(InputKind::KeyUp, KEY_X);
    SendMessageA(window_, WM_TIMER, 0, 0);
    ++ticks_;
}

void GameStepper::Paint() {
    const GameState before = WithoutBall(game);
    if (painted_ && game.goal_reached == 0 && SameState(before, painted_before_)) {
        const int32_t ball_x = game.ball_x;
        const int32_t ball_y = game.ball_y;
        game = painted_after_;
        game.ball_x = ball_x;
        game.ball_y = ball_y;
        return;
    }
    MSG message;
    // The tick left the window invalid: the poll's next message is its paint.
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    ++paints_;
    painted_ = true;
    painted_before_ = before;
    painted_after_ = WithoutBall(game);
}
