#include <cstdlib>

#include "linux/program.h"

int main(int argc, char** argv) {
    // Exits rather than returns: in the node runner a run that let the event loop turn ends
    // main asynchronously, and what main returned would be lost.
    std::exit(RunProgram(argc, argv));
}
