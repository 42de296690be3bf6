// Tick-side half of the run lifecycle; the paint-side half is declared in game.h.
#pragma once

#include "game/platform_calls.h"

// Counts the ticks of a crashed run and asks for the two explosion repaints.
void RunCrashTickRules(HWND window);
