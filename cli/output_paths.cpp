#include "cli/output_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {

struct NamedFile {
    const char* flag;
    const std::string& path;  // empty: not given; "-" standard output
};

// Every output file a command line names, in the order their clashes are told; a new kind of
// output is one more row.
std::vector<NamedFile> OutputFiles(const CommandLine& command_line) {
    return {{"--trace", command_line.trace_path},
            {"--record", command_line.record_path},
            {"--video", command_line.video_path}};
}

bool IsShotName(const std::string& name) {
    const std::string prefix = "shot-", suffix = ".png";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return false;
    for (std::size_t i = prefix.size(); i < name.size() - suffix.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// Names are UTF-8; on Windows a path made from plain chars would read them in the ANSI code page.
std::filesystem::path PathOf(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

bool SameName(const std::string& a, const std::string& b) {
    std::error_code ignored;
    return std::filesystem::weakly_canonical(PathOf(a), ignored) ==
           std::filesystem::weakly_canonical(PathOf(b), ignored);
}

// One file under two names where writes of both would mix: a regular file (a hard link, or
// standard output sent to a file), a pipe, or the terminal standard output shows. A device
// such as /dev/null takes any number of writers. Windows gives no inode to compare, so there
// the names alone tell.
bool SameWrittenFile(const std::string& a, const std::string& b) {
#ifdef _WIN32
    (void)a;
    (void)b;
    return false;
#else
    struct stat first, second;
    auto status = [](const std::string& path, struct stat* file) {
        return (path == "-" ? fstat(STDOUT_FILENO, file) : stat(path.c_str(), file)) == 0;
    };
    if (!status(a, &first) || !status(b, &second) || first.st_dev != second.st_dev ||
        first.st_ino != second.st_ino)
        return false;
    const mode_t mode = first.st_mode;
    const bool terminal = S_ISCHR(mode) && (a == "-" || b == "-") && isatty(STDOUT_FILENO);
    return S_ISREG(mode) || S_ISFIFO(mode) || S_ISSOCK(mode) || terminal;
#endif
}

bool SameFile(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") return a == b || SameWrittenFile(a, b);
    return SameName(a, b) || SameWrittenFile(a, b);
}

// Whether a shot of the folder would be written under this name.
bool IsShotPath(const std::string& path, const std::string& shots_folder) {
    if (path == "-" || shots_folder.empty()) return false;
    std::filesystem::path name(path);
    return IsShotName(name.filename().string()) &&
           SameName(name.parent_path().empty() ? "." : name.parent_path().string(), shots_folder);
}

}  // namespace

bool CheckOutputsApart(const CommandLine& command_line, std::string* error) {
    const std::vector<NamedFile> outputs = OutputFiles(command_line);
    const std::string& replay = command_line.replay_path;
    const std::string& shots = command_line.shots_folder;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const NamedFile& output = outputs[i];
        if (output.path.empty()) continue;
        if (!replay.empty() && SameFile(output.path, replay)) {
            *error = std::string(output.flag) + " " + output.path + " would overwrite the replay " +
                     replay + " being read";
            return false;
        }
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            const NamedFile& other = outputs[j];
            if (other.path.empty() || !SameFile(output.path, other.path)) continue;
            *error = std::string(output.flag) + " and " + other.flag + " name the same file " +
                     output.path + (other.path == output.path ? "" : " (" + other.path + ")");
            return false;
        }
        if (IsShotPath(output.path, shots)) {
            *error = std::string(output.flag) + " " + output.path + " is where a shot of --shots " +
                     shots + " goes";
            return false;
        }
    }
    if (IsShotPath(replay, shots)) {
        *error = "--replay " + replay + " is where a shot of --shots " + shots + " goes";
        return false;
    }
    return true;
}
