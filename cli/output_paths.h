// Checks of the paths a command line names, before anything is opened.
#pragma once

#include <string>

#include "cli/command_line.h"

// An output written over the replay would destroy it, two outputs under one name would leave
// only the one written last: false with a one-line reason when an output is the replay's file
// (by name, through a symbolic link or a hard link), another output's, or where a shot goes.
bool CheckOutputsApart(const CommandLine& command_line, std::string* error);
