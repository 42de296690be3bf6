#include "cli/output_paths.h"

#include <filesystem>

namespace {

bool IsShotName(const std::string& name) {
    const std::string prefix = "shot-", suffix = ".png";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return false;
    for (std::size_t i = prefix.size(); i < name.size() - suffix.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ignored;
    return std::filesystem::weakly_canonical(a, ignored) ==
           std::filesystem::weakly_canonical(b, ignored);
}

}  // namespace

bool CheckOutputsApart(const CommandLine& command_line, std::string* error) {
    const std::string& trace = command_line.trace_path;
    const std::string& record = command_line.record_path;
    if (!trace.empty() && !record.empty() &&
        (trace == "-" ? record == "-" : SameFile(trace, record))) {
        *error = "--trace and --record name the same file " + trace;
        return false;
    }
    if (!trace.empty() && trace != "-" && !command_line.shots_folder.empty()) {
        std::filesystem::path path(trace);
        if (IsShotName(path.filename().string()) &&
            SameFile(path.parent_path().empty() ? "." : path.parent_path().string(),
                     command_line.shots_folder)) {
            *error = "--trace " + trace + " is where a shot of --shots " +
                     command_line.shots_folder + " goes";
            return false;
        }
    }
    return true;
}
