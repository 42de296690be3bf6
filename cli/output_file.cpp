#include "cli/output_file.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#include <io.h>
#endif

#include "cli/temporary_name.h"

namespace {

// mkstemp makes the file private; the finished file gets the usual permissions. Windows files
// have none of these.
void GiveUsualPermissions(int descriptor) {
#ifdef _WIN32
    (void)descriptor;
#else
    mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
#endif
}

int SyncToDisk(std::FILE* file) {
#ifdef _WIN32
    return _commit(_fileno(file));
#else
    return fsync(fileno(file));
#endif
}

}  // namespace

OutputFile::~OutputFile() {
    Discard();
}

bool OutputFile::Open(const std::string& path, const char* what, std::string* error) {
    what_ = what;
    path_ = path;
    if (path == "-") {
        file_ = stdout;
        return true;
    }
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
    std::string pattern = TemporaryPattern(path, ".partial-");
    int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        *error = "cannot create " + what_ + " " + path + ": " + std::strerror(errno);
        return false;
    }
    GiveUsualPermissions(descriptor);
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

bool OutputFile::Write(std::string_view text) {
    if (file_ == nullptr || write_errno_ != 0) return false;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        write_errno_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool OutputFile::Seek(std::int64_t offset) {
    if (file_ == nullptr || write_errno_ != 0) return false;
    // The seek writes out what is buffered: a full disk can show here first.
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
        write_errno_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

std::string OutputFile::WriteError() const {
    std::string where = path_ == "-" ? "standard output" : path_;
    return "cannot write " + what_ + " " + where + ": " + std::strerror(write_errno_);
}

bool OutputFile::Finish(std::string* error) {
    if (file_ == nullptr) return true;
    if (write_errno_ == 0 && std::fflush(file_) != 0) write_errno_ = errno;
    if (file_ == stdout || temporary_path_.empty()) {
        if (file_ != stdout && std::fclose(file_) != 0 && write_errno_ == 0) write_errno_ = errno;
        file_ = nullptr;
        if (write_errno_ != 0) *error = WriteError();
        return write_errno_ == 0;
    }
    if (write_errno_ == 0 && SyncToDisk(file_) != 0) write_errno_ = errno;
    if (std::fclose(file_) != 0 && write_errno_ == 0) write_errno_ = errno;
    file_ = nullptr;
    if (write_errno_ == 0 && std::rename(temporary_path_.c_str(), path_.c_str()) != 0)
        write_errno_ = errno;
    if (write_errno_ != 0) {
        *error = WriteError();
        unlink(temporary_path_.c_str());
        temporary_path_.clear();
        return false;
    }
    temporary_path_.clear();
    return true;
}

void OutputFile::Discard() {
    if (file_ != nullptr && file_ != stdout) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_path_.empty()) unlink(temporary_path_.c_str());
    temporary_path_.clear();
}
