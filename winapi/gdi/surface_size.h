// The largest surface we make: far beyond the game's, small enough that a bad size can't
// exhaust memory.
#pragma once

#include <cstdio>

constexpr int MAX_SURFACE_SIDE = 8192;

inline bool SurfaceSizeFits(const char* call, int width, int height) {
    if (width > 0 && height > 0 && width <= MAX_SURFACE_SIDE && height <= MAX_SURFACE_SIDE)
        return true;
    std::fprintf(stderr, "gdi: %s: size %dx%d is outside 1..%d\n", call, width, height,
                 MAX_SURFACE_SIDE);
    return false;
}
