// A program run in a child that can do little else: bounded CPU time, address space and file
// size, nothing open but its pipes, a clean environment, in a folder of its own, killed with
// the service.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ChildLimits {
    int cpu_seconds = 2;
    std::int64_t memory_mib = 512;  // 0: no bound (a sanitized program reserves terabytes)
    std::int64_t file_bytes = 0;    // the largest file it may write
    // Above 0: batch work, so that on a busy machine the service's reads go first.
    int niceness = 0;
};

struct ChildRun {
    int status = 0;  // as waitpid gives it
    bool timed_out = false;
    std::string out;
    std::string err;
    std::string failure;  // why it could not run at all
};

// Runs `arguments` (the program first) in `folder` and waits for it; CPU time bounds the work,
// a wall-clock bound only catches a child that sleeps.
ChildRun RunChild(const std::vector<std::string>& arguments, const std::string& folder,
                  const ChildLimits& limits);

// A private folder under /tmp holding one file, removed with what the child left in it.
class ChildFolder {
  public:
    // False from Ready() when the folder or the file could not be made.
    ChildFolder(const std::string& file_name, const std::string& bytes);
    ~ChildFolder();
    ChildFolder(const ChildFolder&) = delete;
    ChildFolder& operator=(const ChildFolder&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    bool ready_ = false;
};
