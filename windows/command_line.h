// Reading words from the raw command line, since WinMain leaves its command line alone.
#pragma once

#include <string_view>

// True when one of the arguments after the program name is exactly `word`.
// Arguments are split the way the C runtime splits them: on spaces and tabs,
// with double quotes grouping and \" standing for a quote.
bool CommandLineHasWord(std::string_view command_line, std::string_view word);
