// The one fake of the platform calls the game code makes, for tests that run the rules or the
// paint without the window layer: repaint requests and the keyboard are recorded and steered,
// and the window's device context is a client surface the test owns.
#pragma once

#include <vector>

#include "game/platform_calls.h"

struct InvalidateCall {
    HWND window;
    bool whole_client_area;
    BOOL erase;
};

struct FakePlatform {
    std::vector<InvalidateCall> invalidations;
    BYTE keyboard[256] = {};
    bool keyboard_fails = false;
    HDC client = nullptr;  // what GetDC and BeginPaint hand out
    int paints = 0;        // BeginPaint calls
    int quit_code = -1;    // the last PostQuitMessage, -1 for none
};

extern FakePlatform fake_platform;
