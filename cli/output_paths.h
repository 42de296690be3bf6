// Checks of the output paths a command line names, before anything is opened.
#pragma once

#include <string>

#include "cli/command_line.h"

// Two outputs under one name would leave only the one written last: false with a one-line
// reason when the trace shares its file with the recording or with a shot.
bool CheckOutputsApart(const CommandLine& command_line, std::string* error);
