// A window's client area as the drawing layer keeps it: a 32-bit surface that BeginPaint and
// GetDC hand out as a device context. The window layer owns one per window.
#pragma once

#include <cstdint>

#include "winapi/face/winapi.h"

HDC CreateClientSurface(int width, int height);
void DestroyClientSurface(HDC surface);
// Erase with the class background colour, 0x00RRGGBB.
void FillClientSurface(HDC surface, std::uint32_t rgb);
// Rows top first, 0x00RRGGBB per pixel, complete when it returns: copies made after it may wait
// (pending_fills.h) until the next call, so a reader that keeps the pointer asks again after
// each paint.
const std::uint32_t* ClientSurfacePixels(HDC surface, int* width, int* height);
