// Reading a bitmap resource: a 4-bit, uncompressed, bottom-up device-independent bitmap with a
// 40-byte information header and a 16-entry palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "winapi/gdi/gdi_objects.h"

// Fills pixels (rows top first: the 4-bit indices and palette, and the 32-bit form copies read)
// or says what is wrong with the data.
bool DecodeBitmapResource(const std::uint8_t* bytes, std::size_t size, PixelData* pixels,
                          std::string* error);
