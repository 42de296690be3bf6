// A fresh empty folder for one test, gone with all it holds when the test is done with it.
#pragma once

#include <set>
#include <string>

class ScratchFolder {
  public:
    // Makes /tmp/velkor2-NAME-XXXXXX; `path` stays empty when it cannot.
    explicit ScratchFolder(const std::string& name);
    // Removes the folder and everything in it.
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string path;
};

// The names in a folder, hidden ones left out: what a run left behind.
std::set<std::string> VisibleEntries(const std::string& folder);
