/*
 * Builds text for pages and JSON answers: escaped strings, UTC times and the page frame. DateText
 * and IsoDate differ only in the pattern they hand to Format. Page inserts both its title and its
 * body as they are, so escaping with Html is the caller's part.
 */
#include "records_service/html.h"

#include <ctime>

std::string Html(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Each input character is looked at once, so the ampersand of an escape just written is not
    // escaped again.
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                // Bytes of multi-byte UTF-8 characters match no case and pass through unchanged.
                out += c;
        }
    }
    return out;
}

namespace {

std::string Format(std::int64_t ms, const char* format) {
    // Milliseconds are dropped, not rounded: 1999 becomes second 1.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

}  // namespace

std::string DateText(std::int64_t ms) {
    return Format(ms, "%Y-%m-%d %H:%M:%S UTC");
}

std::string IsoDate(std::int64_t ms) {
    return Format(ms, "%Y-%m-%dT%H:%M:%SZ");
}

std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           title +
           " - Velkor2 records</title><link rel=\"stylesheet\" href=\"/static/records.css\">"
           "<link rel=\"icon\" href=\"/static/icon.svg\" type=\"image/svg+xml\">"
           "</head><body><header><a href=\"/\">Velkor2 records</a></header><main>" +
           body + "</main></body></html>\n";
}
