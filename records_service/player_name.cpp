/*
 * Walks a name one code point at a time and returns the first problem it meets as a finished error
 * line, or an empty string.
 */
#include "records_service/player_name.h"

#include <cstdint>

namespace {

constexpr int MAX_CHARACTERS = 32;

// The code point starting at `at`, advancing past it; -1 for bytes that are not UTF-8.
std::int32_t NextCodePoint(const std::string& text, std::size_t& at) {
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(text[i]);
    };
    const unsigned char lead = byte(at);
    int length;
    std::int32_t code;
    std::int32_t smallest;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
        return -1;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (at + length > text.size()) return -1;
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return -1;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past Unicode's end. The bytes C1 81 decode to
    // 0x41, below the two-byte minimum of 0x80, so each character has one accepted spelling.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
    at += length;
    return code;
}

}  // namespace

std::string PlayerNameProblem(const std::string& name) {
    if (name.empty()) return "player: a name is needed (?player=NAME)";
    int characters = 0;
    for (std::size_t at = 0; at < name.size();) {
        const std::int32_t code = NextCodePoint(name, at);
        if (code < 0) return "player: the name is not UTF-8";
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            return "player: the name holds a control character";
        // Counts code points, not bytes, so a name may take up to 128 bytes.
        if (++characters > MAX_CHARACTERS) return "player: the name is longer than 32 characters";
    }
    return "";
}
