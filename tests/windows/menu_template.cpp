/*
 * Decodes a compiled menu into a tree of MenuEntry with one cursor that only moves forward. After
 * the header, Level reads entries and calls itself for a pop-up, whose children follow its text
 * directly. The reads go through Word, so a template that is cut short ends in an exception.
 */
#include "tests/windows/menu_template.h"

#include <stdexcept>

namespace {

constexpr uint16_t kPopup = 0x0010;
constexpr uint16_t kEndOfLevel = 0x0080;

struct Reader {
    const std::vector<uint8_t>& data;
    size_t at = 0;

    uint16_t Word() {
        if (at + 2 > data.size())
            throw std::runtime_error("menu template ends inside a word at offset " +
                                     std::to_string(at));
        uint16_t value = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
        at += 2;
        return value;
    }

    std::u16string Text() {
        std::u16string text;
        for (char16_t unit = static_cast<char16_t>(Word()); unit != 0;
             unit = static_cast<char16_t>(Word()))
            text += unit;
        return text;
    }

    // Reads entries until one carries the end-of-level flag. The top level is depth 0, and the
    // limit stops malformed data from recursing without bound.
    std::vector<MenuEntry> Level(int depth) {
        if (depth > 8) throw std::runtime_error("menu template nests deeper than 8 levels");
        std::vector<MenuEntry> entries;
        for (;;) {
            uint16_t flags = Word();
            MenuEntry entry{static_cast<uint16_t>(flags & ~(kPopup | kEndOfLevel)),
                            (flags & kPopup) != 0,
                            0,
                            {},
                            {}};
            // Only plain items store an id word; reading one for a pop-up would swallow the first
            // unit of its text.
            if (!entry.popup) entry.id = Word();
            entry.text = Text();
            if (entry.popup) entry.children = Level(depth + 1);
            entries.push_back(std::move(entry));
            // Tested last, because the final entry's text and children still follow its flags.
            // Flags 0x0090 mean a pop-up that also closes its level.
            if (flags & kEndOfLevel) return entries;
        }
    }
};

}  // namespace

std::vector<MenuEntry> DecodeMenuTemplate(const std::vector<uint8_t>& data) {
    Reader reader{data};
    uint16_t version = reader.Word();
    uint16_t header_size = reader.Word();
    if (version != 0)
        throw std::runtime_error("menu template version " + std::to_string(version) + " is not 0");
    // The size counts extra header bytes after the two words already read.
    reader.at += header_size;
    std::vector<MenuEntry> menu = reader.Level(0);
    if (reader.at != data.size())
        throw std::runtime_error("menu template has " + std::to_string(data.size() - reader.at) +
                                 " bytes after its end");
    return menu;
}
