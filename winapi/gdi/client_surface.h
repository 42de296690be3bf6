// A window's client area as the drawing layer keeps it: a 32-bit surface that BeginPaint and
// GetDC hand out as a device context. The window layer owns one per window.
#pragma once

#include <cstdint>

#include "winapi/winapi.h"

HDC CreateClientSurface(int width, int height);
void DestroyClientSurface(HDC surface);
// Erase with the class background colour, 0x00RRGGBB.
void FillClientSurface(HDC surface, std::uint32_t rgb);
// Rows top first, 0x00RRGGBB per pixel.
const std::uint32_t* ClientSurfacePixels(HDC surface, int* width, int* height);
