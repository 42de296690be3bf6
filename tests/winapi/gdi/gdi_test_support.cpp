/*
 * Registers a generated bitmap under an ID, replacing what that ID held, and loads it through
 * LoadImageA; also reads single pixels back from client surfaces.
 */
#include "tests/winapi/gdi/gdi_test_support.h"

#include "tests/support/fixture_resources.h"

HBITMAP LoadFixture(int id, int width, int height, const std::vector<std::uint8_t>& indices) {
    fixture_bitmaps[id] = MakeBmp(width, height, indices);
    return static_cast<HBITMAP>(
        LoadImageA(nullptr, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

std::uint32_t PixelAt(HDC surface, int x, int y) {
    int width = 0, height = 0;
    const std::uint32_t* pixels = ClientSurfacePixels(surface, &width, &height);
    // Rows run from the top, width pixels each; x and y must lie inside the surface.
    return pixels[y * width + x];
}
