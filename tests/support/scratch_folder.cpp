#include "tests/support/scratch_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace {

std::string MakeFolder(const std::string& name) {
    std::string pattern = "/tmp/velkor2-" + name + "-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& name) : path(MakeFolder(name)) {}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}
