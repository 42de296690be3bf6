// The application shell: entry point, window procedure and activation handler.
#pragma once

#include "game/platform_calls.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous_instance, LPSTR command_line,
                   int show_command);
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT HandleActivation(WPARAM wparam);
