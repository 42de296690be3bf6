/*
 * Creates a uniquely named folder under /tmp, removes it on destruction, and lists a folder's
 * names.
 */
#include "tests/support/scratch_folder.h"

#include <dirent.h>
#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace {

std::string MakeFolder(const std::string& name) {
    std::string pattern = "/tmp/velkor2-" + name + "-XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern then holds the real path.
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& name) : path(MakeFolder(name)) {}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error code overload reports a failed removal without throwing from the destructor.
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::set<std::string> VisibleEntries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}
