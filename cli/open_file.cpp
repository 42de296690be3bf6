#include "cli/open_file.h"

// File names are bytes here; UTF-8 ones open as they are.
std::FILE* OpenFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}
