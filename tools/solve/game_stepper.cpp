#include "tools/solve/game_stepper.h"

#include <cstring>
#include <utility>

#include "game/keys.h"

GameStepper::GameStepper(HWND window, SolverHost& host, std::vector<int> keys)
    : window_(window), host_(host), keys_(std::move(keys)) {}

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
    host_.Deliver({kind, static_cast<std::uint32_t>(key)});
    MSG message;
    // No paint is pending here, so the poll takes the event from the host.
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void GameStepper::Validate() {
    PAINTSTRUCT paint;
    BeginPaint(window_, &paint);
    EndPaint(window_, &paint);
}

void GameStepper::Tick(const GameState& from, KeyMask held) {
    // The paint of a state given up is never drawn; the keys must not queue behind it.
    if (paint_due_) Validate();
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
    paint_due_ = true;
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
        // The frame is not drawn again, but the window counts as painted.
        Validate();
        paint_due_ = false;
        return;
    }
    MSG message;
    // The tick left the window invalid: the poll's next message is its paint.
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    paint_due_ = false;
    ++paints_;
    painted_ = true;
    painted_before_ = before;
    painted_after_ = WithoutBall(game);
}
