/*
 * Packs a replay file into a link that a page can play from its fragment. MakeShareLink reads the
 * whole file under a size cap, has ParseReplay check it, and passes the same bytes to ShareLink,
 * which deflates them and writes them as base64url after SHARE_FRAGMENT.
 */
#include "replay/share_link.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/open_file.h"
#include "cli/printable_text.h"
#include "replay/deflate.h"
#include "replay/replay_file.h"

namespace {

// Far beyond a run that a link can carry.
constexpr std::size_t MAX_SHARED_FILE = 16 * 1024 * 1024;

// Bits gather in pending and leave six at a time from the top; no '=' padding is added. "M" (0x4D)
// gives 19, 'T', then its last two bits padded with zeros give 16, 'Q'.
std::string Base64Url(std::string_view bytes) {
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    std::uint32_t pending = 0;
    int bits = 0;
    for (char byte : bytes) {
        pending = pending << 8 | static_cast<std::uint8_t>(byte);
        for (bits += 8; bits >= 6; bits -= 6)
            text += DIGITS[(pending >> (bits - 6)) & 0x3F];
    }
    if (bits > 0) text += DIGITS[(pending << (6 - bits)) & 0x3F];
    return text;
}

}  // namespace

std::string ShareLink(std::string_view page, std::string_view replay_bytes) {
    return std::string(page) + std::string(SHARE_FRAGMENT) + Base64Url(Deflate(replay_bytes));
}

bool MakeShareLink(const std::string& path, std::string_view page, std::string* link,
                   std::string* error) {
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) {
        *error = PrintableText(path) + ": cannot read the replay: " + std::strerror(errno);
        return false;
    }
    std::string bytes;
    char buffer[65536];
    std::size_t got;
    while (bytes.size() <= MAX_SHARED_FILE &&
           (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    // A count of 0 from fread means either the end or a failure, and only ferror tells them apart.
    const bool failed = std::ferror(file) != 0;
    // Kept before fclose, which may change errno.
    const int read_errno = errno;
    std::fclose(file);
    if (failed) {
        *error = PrintableText(path) + ": cannot read the replay: " + std::strerror(read_errno);
        return false;
    }
    if (bytes.size() > MAX_SHARED_FILE) {
        *error = PrintableText(path) + ": too long for a link";
        return false;
    }
    Replay replay;
    // The parse is only a check: the link carries the file's own bytes, comments included.
    if (!ParseReplay(bytes, path, &replay, error)) return false;
    *link = ShareLink(page, bytes);
    if (link->size() > MAX_SHARE_LINK) {
        *error = PrintableText(path) + ": too long for a link (" + std::to_string(link->size()) +
                 " characters)";
        return false;
    }
    return true;
}
