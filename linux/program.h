// The whole Linux program behind its main, so that a test can run it beside a device of its own.
#pragma once

// What main returns: the exit status.
int RunProgram(int argc, char** argv);
