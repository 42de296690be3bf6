// Creating, completing and discarding an output file with the Win32 calls, by wide names:
// the C runtime reads narrow names in the ANSI code page, not as UTF-8.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "cli/output_file.h"
#include "cli/temporary_name.h"
#include "cli/wide_text.h"

namespace {

// strerror's words for the usual failures, as the Linux build gives them.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
}

// A new file beside path, its name cut short as on Linux so that a long name still has room
// for the suffix.
HANDLE CreateTemporary(const std::string& path, std::string* temporary) {
    static unsigned files_opened = 0;
    const std::string pattern = TemporaryPattern(path, ".partial-");
    const std::string stem = pattern.substr(0, pattern.size() - 6);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long long tag = GetCurrentProcessId() * 1000003ULL + ++files_opened;
        std::string letters;
        for (int i = 0; i < 6; ++i, tag /= 36)
            letters += "0123456789abcdefghijklmnopqrstuvwxyz"[tag % 36];
        *temporary = stem + letters;
        HANDLE handle = CreateFileW(WideFromUtf8(*temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

bool OutputFile::Open(const std::string& path, const char* what, std::string* error) {
    what_ = what;
    path_ = path;
    if (path == "-") {
        file_ = stdout;
        return true;
    }
    DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        *error = "cannot create " + what_ + " " + path + ": it is a folder";
        return false;
    }
    // A device (NUL, a console, a pipe) is written as it is, as on Linux: nothing can be
    // renamed over it.
    HANDLE handle =
        CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_DISK)
        return OpenHandle(handle, "", error);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    std::string temporary;
    handle = CreateTemporary(path, &temporary);
    if (handle == INVALID_HANDLE_VALUE) {
        *error =
            "cannot create " + what_ + " " + path + ": " + std::strerror(ErrnoOf(GetLastError()));
        return false;
    }
    return OpenHandle(handle, temporary, error);
}

bool OutputFile::OpenHandle(void* handle, const std::string& temporary, std::string* error) {
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    file_ = descriptor < 0 ? nullptr : _fdopen(descriptor, "wb");
    if (file_ == nullptr) {
        *error = "cannot create " + what_ + " " + path_ + ": " + std::strerror(EMFILE);
        if (descriptor < 0)
            CloseHandle(handle);
        else
            _close(descriptor);
        if (!temporary.empty()) DeleteFileW(WideFromUtf8(temporary).c_str());
        return false;
    }
    temporary_path_ = temporary;
    return true;
}

bool OutputFile::Finish(std::string* error) {
    if (file_ == nullptr) return true;
    if (file_ == stdout || temporary_path_.empty()) return FinishInPlace(error);
    if (write_errno_ == 0 && std::fflush(file_) != 0) write_errno_ = errno;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_)));
    if (write_errno_ == 0 && !FlushFileBuffers(handle)) write_errno_ = ErrnoOf(GetLastError());
    if (std::fclose(file_) != 0 && write_errno_ == 0) write_errno_ = errno;
    file_ = nullptr;
    std::wstring temporary = WideFromUtf8(temporary_path_);
    if (write_errno_ == 0 && !MoveFileExW(temporary.c_str(), WideFromUtf8(path_).c_str(),
                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        write_errno_ = ErrnoOf(GetLastError());
    temporary_path_.clear();
    if (write_errno_ != 0) {
        *error = WriteError();
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

void OutputFile::Discard() {
    if (file_ != nullptr && file_ != stdout) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_path_.empty()) DeleteFileW(WideFromUtf8(temporary_path_).c_str());
    temporary_path_.clear();
}
