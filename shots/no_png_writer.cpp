// Builds without libpng (the browser and node builds) take no shots.
#include "shots/png_writer.h"

bool WritePngAside(const char* path, const std::uint32_t*, int, int, std::string*,
                   std::string* error) {
    *error = std::string("cannot write ") + path + ": this build writes no PNG files";
    return false;
}
