// A program run through the shell, its exit status and both outputs kept.
#pragma once

#include <string>

struct ProgramRun {
    int status;  // -1 when it did not exit by itself
    std::string out;
    std::string err;
};

// Runs "PROGRAM ARGUMENTS" from inside `folder`, which also holds the captured output meanwhile.
// One that hangs is killed at a deadline far past any run, and says so at the end of `err`.
ProgramRun RunIn(const std::string& folder, const std::string& program,
                 const std::string& arguments);
