// Opens a file by its UTF-8 name, as the command line gave it (std::fopen's modes).
#pragma once

#include <cstdio>
#include <string>

std::FILE* OpenFile(const std::string& path, const char* mode);
