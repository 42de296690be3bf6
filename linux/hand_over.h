// The program a user runs maps neither GTK nor FFmpeg, so that it starts in milliseconds: the
// window and the video are helper programs of the package, which it becomes (exec) for the runs
// that need them, with the same command line, process and descriptors.
#pragma once

#include <string>

#include "cli/command_line.h"

// Becomes the helper that runs this command line and does not return; false when this program
// runs it itself, true with a one-line reason when the helper could not be started (none when a
// stop signal came first).
bool HandOver(const CommandLine& command_line, char** argv, std::string* error);
