// What every platform's output file shares: writing, completing and discarding, and the words
// for a failed write.
#include <cerrno>
#include <cstring>

#include "cli/output_file.h"

OutputFile::~OutputFile() {
    Discard();
}

// what_ and path_ are set first, since OpenNamed builds its error from what_ and the Windows calls
// also read path_.
bool OutputFile::Open(const std::string& path, const char* what, std::string* error) {
    what_ = what;
    path_ = path;
    if (path != "-") return OpenNamed(path, error);
    file_ = stdout;
    return true;
}

bool OutputFile::Write(std::string_view text) {
    if (file_ == nullptr || write_errno_ != 0) return false;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        // The first failure stays in write_errno_: later writes and seeks are refused and Finish
        // reports it. EIO stands in for an errno of 0, because 0 here means no failure.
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

bool OutputFile::FinishInPlace(std::string* error) {
    if (write_errno_ == 0 && std::fflush(file_) != 0) write_errno_ = errno;
    // Standard output is flushed but stays open; a device is closed even after a failed write, and
    // the earlier error is the one kept.
    if (file_ != stdout && std::fclose(file_) != 0 && write_errno_ == 0) write_errno_ = errno;
    file_ = nullptr;
    if (write_errno_ != 0) *error = WriteError();
    return write_errno_ == 0;
}

bool OutputFile::Finish(std::string* error) {
    if (file_ == nullptr) return true;
    if (file_ == stdout || temporary_path_.empty()) return FinishInPlace(error);
    if (write_errno_ == 0 && std::fflush(file_) != 0) write_errno_ = errno;
    // The order matters: the sync reaches only what fflush has handed to the system, and it
    // precedes the rename so that the final name does not lead to data still unwritten. The file
    // is closed before the move because Windows opened it without sharing.
    if (write_errno_ == 0) write_errno_ = SyncToDisk();
    if (std::fclose(file_) != 0 && write_errno_ == 0) write_errno_ = errno;
    file_ = nullptr;
    if (write_errno_ == 0) write_errno_ = MoveIntoPlace();
    if (write_errno_ != 0) {
        *error = WriteError();
        RemoveTemporary();
    }
    // Cleared so that the destructor's Discard does not remove that name a second time.
    temporary_path_.clear();
    return write_errno_ == 0;
}

// Can be called repeatedly, also after Finish: both members it acts on are reset.
void OutputFile::Discard() {
    if (file_ != nullptr && file_ != stdout) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_path_.empty()) RemoveTemporary();
    temporary_path_.clear();
}

bool OutputFile::ReaderGone() const {
    return write_errno_ == EPIPE;
}

std::string OutputFile::WriteError() const {
    std::string where = path_ == "-" ? "standard output" : path_;
    return "cannot write " + what_ + " " + where + ": " + std::strerror(write_errno_);
}

std::string JoinErrors(std::initializer_list<std::string> errors) {
    std::string joined;
    for (const std::string& error : errors)
        if (!error.empty()) joined += (joined.empty() ? "" : "; ") + error;
    return joined;
}
