// The module instance WinMain receives; window creation loads the bitmaps through it.
#pragma once

#include "game/platform_calls.h"

extern HINSTANCE instance_handle;
