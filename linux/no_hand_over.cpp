// Linked into a helper and into every program that runs all it is given itself.
#include "linux/hand_over.h"

bool HandOver(const CommandLine&, char**, std::string*) {
    return false;
}
