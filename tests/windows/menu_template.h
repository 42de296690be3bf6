// Decoding of a compiled MENU resource (the classic template: a four-byte header, then items).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MenuEntry {
    uint16_t flags;  // MF_ bits other than the pop-up and end-of-level markers
    bool popup;
    uint16_t id;  // 0 for pop-ups, which have none
    std::u16string text;
    std::vector<MenuEntry> children;

    bool operator==(const MenuEntry&) const = default;
};

// Throws std::runtime_error with a one-line reason for a template it cannot read.
std::vector<MenuEntry> DecodeMenuTemplate(const std::vector<uint8_t>& data);
