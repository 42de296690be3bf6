// Creating an output file, and syncing, renaming and removing its temporary file, with the Win32
// calls, by wide names: the C runtime reads narrow names in the ANSI code page, not as UTF-8.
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

bool OutputFile::OpenNamed(const std::string& path, std::string* error) {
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

int OutputFile::SyncToDisk() {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_)));
    return FlushFileBuffers(handle) ? 0 : ErrnoOf(GetLastError());
}

int OutputFile::MoveIntoPlace() {
    return MoveFileExW(WideFromUtf8(temporary_path_).c_str(), WideFromUtf8(path_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : ErrnoOf(GetLastError());
}

void OutputFile::RemoveTemporary() {
    DeleteFileW(WideFromUtf8(temporary_path_).c_str());
}
