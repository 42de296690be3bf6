#include "tests/support/program_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/file_text.h"

ProgramRun RunIn(const std::string& folder, const std::string& program,
                 const std::string& arguments) {
    const std::string out = folder + "/.out";
    const std::string err = folder + "/.err";
    const std::string command =
        "cd '" + folder + "' && '" + program + "' " + arguments + " >.out 2>.err";
    const int status = std::system(command.c_str());
    ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(out), FileText(err)};
    unlink(out.c_str());
    unlink(err.c_str());
    return run;
}
