/*
 * Turns arbitrary bytes into text that fits on one line of a message. Utf8SequenceLength judges
 * the sequence at the front, AppendPrintable copies or escapes it and tells how many bytes it
 * took, and PrintableText repeats that until the input is used up. MessageText runs on top of this
 * and cuts the middle out of a long result.
 */
#include "cli/printable_text.h"

#include <cstdio>

// Reads the first byte unchecked, so text must not be empty.
std::size_t Utf8SequenceLength(std::string_view text) {
    auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(text[i]);
    };
    unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only begin overlong forms of ASCII, so they fall through to 0 like a stray
    // continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The size is tested first, so a sequence cut off by the end of text gives 0 without reading
    // past it.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

namespace {

void AppendEscaped(std::string_view bytes, std::string* out) {
    for (char c : bytes) {
        char escaped[8];
        // Without the cast a negative char would be sign-extended and print as eight digits.
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
        *out += escaped;
    }
}

}  // namespace

std::size_t AppendPrintable(std::string_view text, std::string* out) {
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = Utf8SequenceLength(text);
    // C1 controls are the two-byte sequences C2 80 to C2 9F.
    const bool control =
        lead < 0x20 || lead == 0x7F ||
        (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0);
    // Only one byte is taken, so that a good character right after a bad byte survives: E2 41
    // becomes \xE2A.
    if (length == 0) {
        AppendEscaped(text.substr(0, 1), out);
        return 1;
    }
    if (control)
        AppendEscaped(text.substr(0, length), out);
    else
        out->append(text.substr(0, length));
    return length;
}

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty())
        text.remove_prefix(AppendPrintable(text, &out));
    return out;
}

namespace {

bool StartsCharacter(const std::string& text, std::size_t at) {
    return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

}  // namespace

std::string MessageText(std::string_view text) {
    const std::string marker = " [...] ";
    // Printable text is never shorter than its source: cutting first bounds the work.
    const std::size_t room = MESSAGE_LIMIT * 4;
    // Each piece prints to at least 2048 bytes, so this marker, and a character split beside it,
    // lie in the middle that the second cut drops.
    std::string printable = text.size() > 2 * room
                                ? PrintableText(text.substr(0, room)) + marker +
                                      PrintableText(text.substr(text.size() - room))
                                : PrintableText(text);
    if (printable.size() <= MESSAGE_LIMIT) return printable;
    // With a limit of 512 and a marker of 7 bytes, 505 remain: 303 for the head and 202 for the
    // tail. The loops below move both cuts inward to character boundaries, so the result can only
    // get shorter.
    std::size_t head = (MESSAGE_LIMIT - marker.size()) * 3 / 5;
    std::size_t tail = printable.size() - (MESSAGE_LIMIT - marker.size() - head);
    while (!StartsCharacter(printable, head))
        --head;
    while (!StartsCharacter(printable, tail))
        ++tail;
    return printable.substr(0, head) + marker + printable.substr(tail);
}
