// Creating an output file, and syncing, renaming and removing its temporary file, by the POSIX
// calls.
#include "cli/output_file.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cli/temporary_name.h"

namespace {

// A symbolic link is written through, as editors do, so that a link to a file kept elsewhere
// stays a link.
std::string WrittenPath(const std::string& path) {
    struct stat link;
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    std::error_code failed;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, failed);
    return failed ? path : target.string();
}

}  // namespace

bool OutputFile::OpenNamed(const std::string& path, std::string* error) {
    struct stat status;
    bool exists = stat(path.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        *error = "cannot create " + what_ + " " + path + ": it is a folder";
        return false;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        // A device or a pipe (/dev/null, a FIFO) is written as it is: renaming over it would
        // replace it, and nothing half-written can stay behind in it.
        file_ = std::fopen(path.c_str(), "wb");
        if (file_ == nullptr) {
            *error = "cannot create " + what_ + " " + path + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }
    target_path_ = WrittenPath(path);
    // Refused now, not by the rename once everything is written.
    if (!NameFits(target_path_)) {
        *error = "cannot create " + what_ + " " + path + ": " + std::strerror(ENAMETOOLONG);
        return false;
    }
    std::string pattern = TemporaryPattern(target_path_, ".partial-");
    int descriptor = CreateTemporaryFile(&pattern);
    if (descriptor < 0) {
        *error = "cannot create " + what_ + " " + path + ": " + std::strerror(errno);
        return false;
    }
    file_ = fdopen(descriptor, "wb");
    if (file_ == nullptr) {
        *error = "cannot create " + what_ + " " + path + ": " + std::strerror(errno);
        close(descriptor);
        unlink(pattern.c_str());
        return false;
    }
    temporary_path_ = pattern;
    return true;
}

int OutputFile::SyncToDisk() {
#ifdef __EMSCRIPTEN__
    // The node runner's C library syncs nothing (node writes straight to the system), and its
    // waiting version fails on node's real files.
    return 0;
#else
    return fsync(fileno(file_)) != 0 ? errno : 0;
#endif
}

int OutputFile::MoveIntoPlace() {
    return std::rename(temporary_path_.c_str(), target_path_.c_str()) != 0 ? errno : 0;
}

void OutputFile::RemoveTemporary() {
    unlink(temporary_path_.c_str());
}
