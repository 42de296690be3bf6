// Screenshots: 0x00RRGGBB pixels, rows top first, as an 8-bit RGB PNG file.
#pragma once

#include <cstdint>
#include <string>

// Writes beside the target under a temporary name and renames it when complete, so a failure
// leaves no half file. On failure returns false with a one-line reason naming the path.
bool WritePng(const char* path, const std::uint32_t* pixels, int width, int height,
              std::string* error);
// As WritePng, but leaves the complete file under its temporary name, given in *written, for a
// caller that puts it in place later.
bool WritePngAside(const char* path, const std::uint32_t* pixels, int width, int height,
                   std::string* written, std::string* error);
