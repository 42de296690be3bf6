// An output file that appears under its name only once it is complete: written under a
// temporary name beside it and renamed at the end. "-" stands for standard output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // discards what was not finished

    // Creates the temporary file; false with a one-line reason when it cannot be created.
    bool Open(const std::string& path, const char* what, std::string* error);
    bool Write(std::string_view text);
    // Moves the write position (containers patch their headers at the end); false, as a write
    // error, when the file cannot seek (a pipe) or what was buffered cannot be written.
    bool Seek(std::int64_t offset);
    // Flushes, closes and renames into place; false with a one-line reason.
    bool Finish(std::string* error);
    void Discard();
    // Whether a write failed because the reader of a pipe had gone (`| head`).
    bool ReaderGone() const;

  private:
    std::string WriteError() const;
#ifdef _WIN32
    // Takes an open handle as the file; temporary is its name, "" for a device.
    bool OpenHandle(void* handle, const std::string& temporary, std::string* error);
#endif
    // Flushes and closes a file written where it stands (standard output, a device).
    bool FinishInPlace(std::string* error);
    // Each platform's own calls: the file under a name (not "-") as Open describes it; then,
    // for the temporary file, 0 or the errno of the failure.
    bool OpenNamed(const std::string& path, std::string* error);
    int SyncToDisk();
    int MoveIntoPlace();
    void RemoveTemporary();

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string target_path_;  // where path_ leads
    std::string temporary_path_;
    std::string what_;
    int write_errno_ = 0;
};

// The reasons of every output that failed, on one line; "" when none did.
std::string JoinErrors(std::initializer_list<std::string> errors);
