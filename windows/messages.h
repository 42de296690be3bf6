// Where the exe's words go: the console it was started from, else a message box.
#pragma once

#include <string>

// Before anything is said: finds the standard output and error, or the parent's console.
void FindConsole();
// One line (or the help) on standard output, or in a box when there is no console.
void Say(const std::string& text);
// One error line on standard error, or in a box when there is no console.
void SayError(const std::string& line);
