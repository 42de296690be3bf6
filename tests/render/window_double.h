// A stand-in for the window layer: the window's device context is a client surface that the
// test owns, and the calls the game and the paint make are recorded.
#pragma once

#include "game/platform_calls.h"

struct WindowDouble {
    HDC client = nullptr;   // what GetDC and BeginPaint hand out
    int paints = 0;         // BeginPaint calls
    int invalidations = 0;  // InvalidateRect calls
    int quit_code = -1;     // the last PostQuitMessage, -1 for none
};

extern WindowDouble window_double;
