// The resources built into the executable: the bitmaps and the menu definition, by numeric ID.
#pragma once

#include <cstddef>
#include <cstdint>

struct EmbeddedResource {
    const std::uint8_t* bytes;
    std::size_t size;
    const char* file;  // the file it was made from, for messages
};

// nullptr when the executable has no such resource.
const EmbeddedResource* FindBitmapResource(int id);
// The menu's resource script as UTF-8 text, not NUL-terminated.
const EmbeddedResource* FindMenuResource(int id);
// The same menu in English: the same commands and mnemonics, for the Linux window.
const EmbeddedResource* FindEnglishMenuResource(int id);
