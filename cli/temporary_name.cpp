#include "cli/temporary_name.h"

#include <unistd.h>

namespace {

constexpr long USUAL_NAME_MAX = 255;

long LongestName(const std::string& folder) {
#ifdef _WIN32
    (void)folder;
    return USUAL_NAME_MAX;
#else
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? longest : USUAL_NAME_MAX;
#endif
}

struct NameParts {
    std::size_t name_start;
    std::string folder;
};

NameParts SplitName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    return {name_start, slash == std::string::npos ? "." : path.substr(0, name_start)};
}

}  // namespace

bool NameFits(const std::string& path) {
    const NameParts parts = SplitName(path);
    return static_cast<long>(path.size() - parts.name_start) <= LongestName(parts.folder);
}

std::string TemporaryPattern(const std::string& path, const std::string& tag) {
    const auto [name_start, folder] = SplitName(path);
    const std::string suffix = tag + "XXXXXX";
    const long longest = LongestName(folder);
    std::size_t kept = path.size() - name_start;
    const std::size_t room =
        longest > static_cast<long>(suffix.size()) ? longest - suffix.size() : 1;
    if (kept > room) {
        kept = room;
        while (kept > 1 && (static_cast<unsigned char>(path[name_start + kept]) & 0xC0) == 0x80)
            --kept;
    }
    return path.substr(0, name_start + kept) + suffix;
}
