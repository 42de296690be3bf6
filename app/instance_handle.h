// The module instance WinMain receives; window creation hands it to the bitmap loader.
#pragma once

#include "game/platform_calls.h"

extern HINSTANCE instance_handle;
