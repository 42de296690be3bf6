/*
 * Reads a file in binary mode, so line endings arrive unchanged.
 */
#include "tests/support/file_text.h"

#include <fstream>
#include <sstream>

std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
