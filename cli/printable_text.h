// Untrusted text (a replay's bytes, an argument, a file name) as an error message may show it:
// always on one line, never a terminal control sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Length of the well-formed UTF-8 sequence at the start of text, or 0.
std::size_t Utf8SequenceLength(std::string_view text);

// Every byte of a control character (C0, DEL, C1 U+0080..U+009F) and every byte that is not
// part of well-formed UTF-8 becomes \xNN (two upper-case hex digits); the rest stays as it is.
std::string PrintableText(std::string_view text);
// Appends one character as PrintableText shows it; returns the bytes taken from the start of
// text (at least 1).
std::size_t AppendPrintable(std::string_view text, std::string* out);
// PrintableText, cut in the middle to at most MESSAGE_LIMIT bytes with a marker, so that a huge
// name or line cannot make a message huge, and what went wrong (at the end) still shows.
constexpr std::size_t MESSAGE_LIMIT = 512;
std::string MessageText(std::string_view text);
