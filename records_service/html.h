// Text made safe to put in an HTML page, and the parts every page shares.
#pragma once

#include <cstdint>
#include <string>

// Escapes the five characters with a meaning in HTML text and attribute values.
std::string Html(const std::string& text);
// "2026-12-26 02:15:00 UTC" for milliseconds since 1970.
std::string DateText(std::int64_t ms);
// "2026-12-26T02:15:00Z".
std::string IsoDate(std::int64_t ms);
// A whole page around `body`, whose text is already escaped.
std::string Page(const std::string& title, const std::string& body);
