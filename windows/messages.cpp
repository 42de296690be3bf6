#include "windows/messages.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "cli/wide_text.h"

namespace {

bool console = false;

bool Usable(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void Box(const std::string& text, UINT icon) {
    MessageBoxW(nullptr, WideFromUtf8(text).c_str(), L"Velkor2", MB_OK | icon);
}

}  // namespace

void FindConsole() {
    // A GUI program gets the handles it was started with (redirected, or under Wine the
    // terminal's); started bare from a console it has none and must attach to that console.
    if (Usable(STD_ERROR_HANDLE)) {
        console = true;
    } else if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        console = true;
        std::freopen("CONOUT$", "w", stderr);
        if (!Usable(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
    }
    // Lines end in LF as on Linux; a trace on standard output stays byte for byte the same.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void Say(const std::string& text) {
    if (!console) return Box(text, MB_ICONINFORMATION);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

void SayError(const std::string& line) {
    if (!console) return Box(line, MB_ICONERROR);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
