// Presentation: the bitmaps and drawing surfaces of the window, and the paint of each frame.
#pragma once

#include "game/platform_calls.h"

// The bitmaps come from the module instance WinMain was given.
void LoadAssets(HWND window, HINSTANCE instance);
void ReleaseAssets();
void PaintFrame(HWND window);
// Off, a paint composes no picture but still runs the paint-time rules at their places, for
// a run that nobody looks at.
void SetFramesComposed(bool composed);
