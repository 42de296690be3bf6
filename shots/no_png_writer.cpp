// Builds without libpng (the browser and node builds) take no shots.
#include "shots/png_writer.h"

bool WritePng(const char* path, const std::uint32_t*, int, int, std::string* error) {
    *error = std::string("cannot write ") + path + ": this build writes no PNG files";
    return false;
}
