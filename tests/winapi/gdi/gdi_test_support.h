// Small helpers for the drawing-layer tests.
#pragma once

#include <cstdint>
#include <vector>

#include "winapi/face/winapi.h"
#include "winapi/gdi/client_surface.h"

// A fixture bitmap loaded through LoadImageA under a test-only ID.
HBITMAP LoadFixture(int id, int width, int height, const std::vector<std::uint8_t>& indices);
// One pixel of a client surface.
std::uint32_t PixelAt(HDC surface, int x, int y);
