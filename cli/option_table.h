// Every option of the command line, once: the parser, --help and the man page check read it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/command_line.h"

struct Option {
    // Where a game may take it; --speed also heads a headless video, which the parser checks.
    enum class Runs { Window, Headless, Either, Alone };
    // The part of --help that lists it.
    enum class Section { Window, NoWindow, About };
    const char* name;      // "--scale"
    const char* argument;  // as --help shows it: "N", "[LEVEL]" (may be left out); nullptr: none
    // The missing argument, as an error names it ("a number N"); for an optional one, the value
    // taken when none follows.
    const char* needs;
    unsigned builds;  // Builds
    Runs runs;
    Section section;
    const char* help;  // lines after the first are indented under it
    // Stores the value (empty for a flag); false with a one-line reason.
    bool (*take)(std::string_view value, CommandLine* parsed, std::string* error);
};

std::span<const Option> Options();

const Option* FindOption(std::string_view name);

// The rows of one section that a build takes, as --help lists them.
std::string OptionsHelp(unsigned build, Option::Section section);
