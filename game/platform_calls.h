// The platform calls the game rules make: whole-window repaint requests and the keyboard
// snapshot. Windows has them in user32; elsewhere our own layer provides them.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "winapi/face/winapi.h"
#endif
