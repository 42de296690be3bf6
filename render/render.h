// Presentation: the bitmaps and drawing surfaces of the window, and the paint of each frame.
#pragma once

#include "game/platform_calls.h"

void LoadAssets(HWND window);
void ReleaseAssets();
void PaintFrame(HWND window);
