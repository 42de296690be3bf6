// What every platform's output file shares: writing, and the words for a failed write.
#include <cerrno>
#include <cstring>

#include "cli/output_file.h"

OutputFile::~OutputFile() {
    Discard();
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

bool OutputFile::FinishInPlace(std::string* error) {
    if (write_errno_ == 0 && std::fflush(file_) != 0) write_errno_ = errno;
    if (file_ != stdout && std::fclose(file_) != 0 && write_errno_ == 0) write_errno_ = errno;
    file_ = nullptr;
    if (write_errno_ != 0) *error = WriteError();
    return write_errno_ == 0;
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
