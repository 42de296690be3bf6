// The exe's --help: the Linux program's options that a Windows window has.
#pragma once

#include <string>

std::string WindowsHelpText();
