// Windows speaks UTF-16 at its edges; the command line and the file names are UTF-8 here.
#pragma once

#include <string>

std::wstring WideFromUtf8(const std::string& text);
// false when the text holds a lone surrogate, which has no UTF-8 form.
bool Utf8FromWide(const wchar_t* text, std::string* utf8);
