// The game rules: the tick, the keys, the obstacles, the tests and the run lifecycle.
#pragma once

#include "game/game_state.h"
#include "game/platform_calls.h"

void GameTick(HWND window);
void HandleKeyDown(WPARAM key);
void MoveObstacles();
void CheckBall();
void ResetRun();

// Paint-time rules, called by PaintFrame at their places in the paint order.
void ApplyTimeBudget();  // while waiting, the budget follows the level
void AdvanceClock();     // once the course has scrolled in, each paint uses one step
int32_t ComputeTimeDigit(int position);  // stores and returns time_digits[position]
void ApplyTimeOut();                     // the budget used up ends the run as a crash
bool BeginSmallExplosion();              // true when this paint draws the small explosion
bool BeginBigExplosion();                // true when this paint draws the big explosion
bool StageClearPending();                // true when this paint draws the clear banner
void ApplyStageClear();                  // the partial reset after the clear banner
