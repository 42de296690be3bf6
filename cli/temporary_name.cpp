/*
 * Derives the temporary name for an output path and, outside Windows, creates the file under it.
 * SplitName separates the folder from the last part, and LongestName gives the limit in bytes that
 * both NameFits and TemporaryPattern measure against. The pattern's last six characters are then
 * replaced by CreateTemporaryFile.
 */
#include "cli/temporary_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace {

constexpr long USUAL_NAME_MAX = 255;

long LongestName(const std::string& folder) {
#ifdef _WIN32
    (void)folder;
    return USUAL_NAME_MAX;
#else
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 for a folder it cannot query or one without a limit; the usual value
    // serves then.
    return longest > 0 ? longest : USUAL_NAME_MAX;
#endif
}

struct NameParts {
    std::size_t name_start;
    std::string folder;
};

NameParts SplitName(const std::string& path) {
#ifdef _WIN32
    const std::size_t slash = path.find_last_of("/\\");
#else
    const std::size_t slash = path.rfind('/');
#endif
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
    // Compared before subtracting, as the unsigned difference would wrap. With a limit of 255 and
    // the tag ".partial-", the suffix is 15 bytes and 240 remain for the name.
    const std::size_t room =
        longest > static_cast<long>(suffix.size()) ? longest - suffix.size() : 1;
    if (kept > room) {
        kept = room;
        while (kept > 1 && (static_cast<unsigned char>(path[name_start + kept]) & 0xC0) == 0x80)
            --kept;
    }
    return path.substr(0, name_start + kept) + suffix;
}

#ifndef _WIN32
int CreateTemporaryFile(std::string* pattern) {
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 pick{std::random_device{}()};
    // The upper bound is inclusive: 62 letters and the terminating zero make 63, so the last index
    // is 61.
    std::uniform_int_distribution<std::size_t> letter(0, sizeof LETTERS - 2);
    const std::size_t start = pattern->size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = start; i < pattern->size(); ++i)
            (*pattern)[i] = LETTERS[letter(pick)];
        const int descriptor = open(pattern->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL makes a taken name fail with EEXIST, which alone is worth another try; other
        // errors go back with errno intact.
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}
#endif
