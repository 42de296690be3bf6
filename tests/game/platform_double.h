// Stands in for the two platform calls the game rules make, so tests can see and steer them.
#pragma once

#include <vector>

#include "game/platform_calls.h"

struct InvalidateCall {
    HWND window;
    bool whole_client_area;
    BOOL erase;
};

struct PlatformDouble {
    std::vector<InvalidateCall> invalidations;
    BYTE keyboard[256] = {};
    bool keyboard_fails = false;
};

extern PlatformDouble platform_double;

void ResetPlatformDouble();
