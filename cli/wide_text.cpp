/*
 * Converts between UTF-8 and UTF-16, asking Win32 for the size first and then filling a buffer of
 * that size.
 */
#include "cli/wide_text.h"

#include <windows.h>

std::wstring WideFromUtf8(const std::string& text) {
    // MultiByteToWideChar rejects a length of 0.
    if (text.empty()) return {};
    int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

bool Utf8FromWide(const wchar_t* text, std::string* utf8) {
    utf8->clear();
    if (*text == L'\0') return true;
    // The length -1 counts the terminating zero too: "A" gives 2, and pop_back leaves 1.
    int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    utf8->resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, utf8->data(), size, nullptr,
                        nullptr);
    utf8->pop_back();  // the terminating zero
    return true;
}
