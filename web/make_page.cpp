// Makes the page at build time: the menu bar as HTML from the menu resource script, in place
// of @MENU@ in the page's template, and the icons from the game's ball and its mask: an SVG
// for the tab, PNGs at the sizes an installed app asks for.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "icons/ball_picture.h"
#include "resources/embedded_resources.h"
#include "resources/menu_script.h"
#include "resources/resource_ids.h"

namespace {

// Each size is used as both width and height of one PNG and as the number in its name, so adding
// 256 here also writes icon-256.png.
constexpr int ICON_SIZES[] = {192, 512};

// Pairs a lookup for a menu script with the language code its bar carries; find may return null,
// which main treats as an error.
struct MenuSource {
    const EmbeddedResource* (*find)(int id);
    const char* language;
};
// The bars go into the page in this order, the Japanese one first.
constexpr MenuSource MENUS[] = {{FindMenuResource, "ja"}, {FindEnglishMenuResource, "en"}};

// Escapes the double quote as well as the markup characters. Other bytes pass through one at a
// time, so a multi-byte character comes out whole.
std::string Escaped(char c) {
    switch (c) {
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '&':
            return "&amp;";
        case '"':
            return "&quot;";
    }
    return std::string(1, c);
}

// The label with its mnemonic underlined ("&&" is a plain '&'); *mnemonic gets its letter.
std::string Label(const std::string& text, std::string* mnemonic) {
    std::string html;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An '&' at the very end has no letter to mark and is kept as text; this test also keeps
        // the ++i below inside the string.
        if (text[i] != '&' || i + 1 == text.size()) {
            html += Escaped(text[i]);
        } else if (text[++i] == '&') {
            html += "&amp;";
        } else {
            *mnemonic = std::string(1, static_cast<char>(std::tolower(text[i])));
            // "&File" becomes "<u>F</u>ile" with the mnemonic "f"; if a label marks several
            // letters, the last one is reported.
            html += "<u>" + Escaped(text[i]) + "</u>";
        }
    }
    return html;
}

std::string MenuHtml(const std::vector<MenuEntry>& bar, const char* language) {
    std::string html = "<nav class=\"menubar\" role=\"menubar\" lang=\"" + std::string(language) +
                       "\" data-language=\"" + language + "\">\n";
    for (const MenuEntry& popup : bar) {
        // Declared afresh for each popup, so a title without a mnemonic gets an empty data-key and
        // not the one before it.
        std::string key;
        const std::string title = Label(popup.text, &key);
        html +=
            "<div class=\"menu\"><button class=\"title\" role=\"menuitem\" "
            "aria-haspopup=\"true\" data-key=\"" +
            key + "\">" + title + "</button><div class=\"items\" role=\"menu\">\n";
        for (const MenuEntry& item : popup.items) {
            std::string item_key;
            const std::string label = Label(item.text, &item_key);
            html += "<button role=\"menuitem\" data-command=\"" + std::to_string(item.command) +
                    "\" data-key=\"" + item_key + "\">" + label + "</button>\n";
        }
        html += "</div></div>\n";
    }
    return html + "</nav>";
}

// One square a pixel of the ball.
std::string IconSvg(const BallPicture& ball) {
    std::ostringstream svg;
    // The box starts at -1 and is two wider and higher than the ball, which leaves one pixel of
    // margin on every side: a 14-pixel ball gets "-1 -1 16 16".
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-1 -1 " << ball.width + 2 << ' '
        << ball.height + 2 << "\" shape-rendering=\"crispEdges\">\n";
    // Room for '#', six hex digits and the terminator.
    char colour[8];
    for (int y = 0; y < ball.height; ++y) {
        for (int x = 0; x < ball.width; ++x) {
            const std::int64_t rgb = ball.pixels[static_cast<std::size_t>(y) * ball.width + x];
            // A negative value marks a pixel off the ball; with no square drawn there, the icon
            // stays transparent.
            if (rgb < 0) continue;
            std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(rgb));
            svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"1\" height=\"1\" fill=\""
                << colour << "\"/>\n";
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

// zlib comes with node, which runs this maker; the page's own build has none.
EM_JS(int, Deflate, (const std::uint8_t* bytes, int size, std::uint8_t* out, int room), {
    const packed = require('zlib').deflateSync(HEAPU8.subarray(bytes, bytes + size), {level : 9});
    if (packed.length > room) return -1;
    HEAPU8.set(packed, out);
    return packed.length;
});

// The CRC-32 that PNG chunks carry, computed bit by bit: it starts from all ones and is inverted
// at the end, so empty input gives 0.
std::uint32_t Crc(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // Without the cast, a char of 0x80 or more could be sign-extended and disturb the upper 24
        // bits.
        crc ^= static_cast<std::uint8_t>(c);
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when the bit shifted out is 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its numbers high byte first: 512 becomes 00 00 02 00.
std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// The length counts the body alone, while the checksum covers the kind and the body; an empty IEND
// still takes 12 bytes.
std::string Chunk(const char* kind, const std::string& body) {
    const std::string typed = kind + body;
    return BigEndian(static_cast<std::uint32_t>(body.size())) + typed + BigEndian(Crc(typed));
}

// The ball scaled to `size` square, a pixel of the ball a block, with a margin of one ball pixel
// as the SVG has; RGBA, transparent off the ball.
std::string IconPng(const BallPicture& ball, int size) {
    std::vector<std::uint8_t> rows;
    const int span = std::max(ball.width, ball.height) + 2;
    for (int y = 0; y < size; ++y) {
        // Every PNG row starts with its filter type; 0 means the bytes are stored as they are.
        rows.push_back(0);
        for (int x = 0; x < size; ++x) {
            // With a 14-pixel ball, span is 16 and a 192-pixel icon has 12-pixel blocks: x from 0
            // to 11 gives -1, the margin, and 12 to 23 gives column 0.
            const int bx = x * span / size - 1;
            const int by = y * span / size - 1;
            const bool inside = bx >= 0 && by >= 0 && bx < ball.width && by < ball.height;
            const std::int64_t rgb =
                inside ? ball.pixels[static_cast<std::size_t>(by) * ball.width + bx] : -1;
            rows.push_back(rgb < 0 ? 0 : static_cast<std::uint8_t>(rgb >> 16));
            rows.push_back(rgb < 0 ? 0 : static_cast<std::uint8_t>(rgb >> 8));
            rows.push_back(rgb < 0 ? 0 : static_cast<std::uint8_t>(rgb));
            rows.push_back(rgb < 0 ? 0 : 255);
        }
    }
    // Data that does not compress grows slightly when deflated, hence the spare room; Deflate
    // answers -1 if even that is too small.
    std::vector<std::uint8_t> packed(rows.size() + 1024);
    const int length = Deflate(rows.data(), static_cast<int>(rows.size()), packed.data(),
                               static_cast<int>(packed.size()));
    // An empty string stands for failure, and main tests for it.
    if (length < 0) return {};
    // Built from a list of bytes, since a C string would end at the first zero.
    const std::string header = BigEndian(static_cast<std::uint32_t>(size)) +
                               BigEndian(static_cast<std::uint32_t>(size)) +
                               std::string{8, 6, 0, 0, 0};  // 8-bit RGBA
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) +
           Chunk("IDAT", std::string(packed.begin(), packed.begin() + length)) + Chunk("IEND", "");
}

// The template without its style's comments and its indentation: the page is counted in bytes.
std::string Shrunk(const std::string& html) {
    std::string out;
    bool line_start = true;
    for (std::size_t at = 0; at < html.size(); ++at) {
        if (html.compare(at, 2, "/*") == 0) {
            const std::size_t end = html.find("*/", at + 2);
            // An unclosed comment drops the rest of the page.
            if (end == std::string::npos) break;
            // Stops on the closing slash, which the loop's own ++at then passes. line_start is
            // left alone, so blanks after a comment that opens a line go too.
            at = end + 1;
            continue;
        }
        const char c = html[at];
        if (line_start && (c == ' ' || c == '\t')) continue;
        line_start = c == '\n';
        out += c;
    }
    return out;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Closing flushes the buffer, so the one test below catches a failed open, a failed write and
    // a full disk alike.
    file.close();
    if (file) return true;
    std::fprintf(stderr, "make_page: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

// Returns 2 for wrong arguments and 1 for any other failure. The page and the ball are complete
// before the first file is written, and the output folder must already exist, as nothing here
// creates it.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_page TEMPLATE.html OUTPUT_FOLDER\n");
        return 2;
    }
    std::ifstream template_file(argv[1], std::ios::binary);
    std::stringstream page;
    page << template_file.rdbuf();
    // Catches a file that did not open; an empty one gets past this and stops at the search for
    // @MENU@.
    if (!template_file) {
        std::fprintf(stderr, "make_page: cannot read %s\n", argv[1]);
        return 1;
    }
    // Both menus: the page shows the one the player's language setting asks for.
    std::string menus;
    std::string error;
    for (const auto& [find, language] : MENUS) {
        const EmbeddedResource* script = find(MENU_RESOURCE);
        std::vector<MenuEntry> bar;
        // The null test comes first because the parser's arguments read through script.
        if (script == nullptr ||
            !ParseMenuScript({reinterpret_cast<const char*>(script->bytes), script->size},
                             script->file, MENU_RESOURCE, &bar, &error)) {
            std::fprintf(stderr, "make_page: %s\n", script == nullptr ? "no menu" : error.c_str());
            return 1;
        }
        menus += MenuHtml(bar, language);
    }
    // Shrinking comes before the menus go in, so their text is never taken for comments or
    // indentation.
    std::string html = Shrunk(page.str());
    const std::size_t slot = html.find("@MENU@");
    if (slot == std::string::npos) {
        std::fprintf(stderr, "make_page: %s has no @MENU@\n", argv[1]);
        return 1;
    }
    // 6 is the length of "@MENU@"; only the first one is replaced.
    html.replace(slot, 6, menus);
    BallPicture ball;
    if (!LoadBallPicture(&ball, &error)) {
        std::fprintf(stderr, "make_page: %s\n", error.c_str());
        return 1;
    }
    const std::string folder = argv[2];
    bool written = WriteFile(folder + "/index.html", html) &&
                   WriteFile(folder + "/velkor2.svg", IconSvg(ball));
    for (const int size : ICON_SIZES) {
        const std::string png = IconPng(ball, size);
        if (png.empty()) {
            std::fprintf(stderr, "make_page: the %d-pixel icon did not compress\n", size);
            return 1;
        }
        // After one failed write no further file is attempted, and the exit code reports it.
        written = written && WriteFile(folder + "/icon-" + std::to_string(size) + ".png", png);
    }
    return written ? 0 : 1;
}
