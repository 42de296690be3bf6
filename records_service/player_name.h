// Who a run is credited to: 1 to 32 characters of well-formed, printable UTF-8.
#pragma once

#include <string>

// Empty when the name is fit to keep, else why not.
std::string PlayerNameProblem(const std::string& name);
