// The menu's command identifiers and the WM_COMMAND branch.
#pragma once

#include "game/platform_calls.h"

constexpr unsigned CMD_QUIT = 40001;
constexpr unsigned CMD_RESET = 40002;
// The levels follow each other, level 1 first.
constexpr unsigned CMD_LEVEL1 = 40003;
constexpr unsigned CMD_LEVEL2 = 40004;
constexpr unsigned CMD_LEVEL3 = 40005;

LRESULT HandleCommand(HWND window, WPARAM wparam);
