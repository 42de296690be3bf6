/*
 * Walks a Windows command line and tells whether an argument after the program name equals a given
 * word. Each helper eats from the front of the view and leaves it at the next argument, so the
 * search ends when the view is empty.
 */
#include "windows/command_line.h"

#include <string>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Takes one argument from the front of `rest`, unquoted and unescaped.
std::string TakeArgument(std::string_view& rest) {
    std::string argument;
    bool quoted = false;
    size_t i = 0;
    while (i < rest.size() && (quoted || !IsBlank(rest[i]))) {
        if (rest[i] == '\\') {
            size_t slashes = 0;
            while (i < rest.size() && rest[i] == '\\')
                ++slashes, ++i;
            // Backslashes escape only in a run that ends at a quote. Three and a quote give one
            // backslash and a literal quote; two and a quote give one backslash and leave the
            // quote to switch quoting.
            if (i < rest.size() && rest[i] == '"') {
                argument.append(slashes / 2, '\\');
                if (slashes % 2 == 1) argument += '"', ++i;
            } else {
                argument.append(slashes, '\\');
            }
        } else if (rest[i] == '"') {
            quoted = !quoted;
            ++i;
        } else {
            argument += rest[i++];
        }
    }
    rest.remove_prefix(i);
    while (!rest.empty() && IsBlank(rest.front()))
        rest.remove_prefix(1);
    return argument;
}

// The program name follows simpler rules: quotes only, no escapes.
void SkipProgramName(std::string_view& rest) {
    size_t i = 0;
    if (!rest.empty() && rest.front() == '"') {
        i = rest.find('"', 1);
        // A quote that is not closed makes the whole line the program name, with no arguments
        // left.
        i = i == std::string_view::npos ? rest.size() : i + 1;
    }
    while (i < rest.size() && !IsBlank(rest[i]))
        ++i;
    rest.remove_prefix(i);
    while (!rest.empty() && IsBlank(rest.front()))
        rest.remove_prefix(1);
}

}  // namespace

bool CommandLineHasWord(std::string_view command_line, std::string_view word) {
    SkipProgramName(command_line);
    while (!command_line.empty()) {
        if (TakeArgument(command_line) == word) return true;
    }
    return false;
}
