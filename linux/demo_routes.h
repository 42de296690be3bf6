// The committed shortest route through each level, built into the program for --demo.
#pragma once

#include <string_view>

// The replay file of the route through level 1, 2 or 3; empty for any other level.
std::string_view DemoRoute(int level);
