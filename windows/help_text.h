// The exe's --help: the Linux program's options that a Windows window has.
#pragma once

const char* WindowsHelpText();
