// Replaces the global operator new and delete of the program it is linked into, counting every
// allocation, so a benchmark can show that a piece of work makes none.
#pragma once

#include <cstddef>

// Allocations through operator new since the program started.
std::size_t Allocations();
