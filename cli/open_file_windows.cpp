#include "cli/open_file.h"

#include "cli/wide_text.h"

// The C runtime's narrow names are in the ANSI code page; the wide call takes any name.
std::FILE* OpenFile(const std::string& path, const char* mode) {
    return _wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
}
