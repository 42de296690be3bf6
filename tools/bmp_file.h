#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/indexed_image.h"

// The exact file the game's bitmap resources use: 4 bits per pixel, BI_RGB,
// bottom-up, 40-byte information header, the standard palette.
std::vector<std::uint8_t> EncodeBmp4(const IndexedImage& image);

// Writes beside path and renames, so that a failure never leaves half a file under its name;
// `write` fills the open file. On failure prints one line and returns false.
bool WriteFileAside(const std::string& path, const std::function<bool(std::FILE*)>& write);

// Writes the bytes to path; on failure prints one line and returns false.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
