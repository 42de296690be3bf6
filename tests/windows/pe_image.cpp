/*
 * Reads headers, imported DLL names and resources from the raw bytes of a PE file. Each PE reader
 * first calls ReadLayout to locate the headers; the import and resource readers then take a
 * table's address from DataDirectory. Those addresses describe the program as loaded in memory, so
 * FileOffset must translate them before the bytes can be read. Header and table fields are fetched
 * through ReadLe, which throws when an offset leads past the end of the image.
 */
#include "tests/windows/pe_image.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

constexpr uint32_t kImportDirectory = 1;
constexpr uint32_t kResourceDirectory = 2;

uint32_t ReadLe(const std::vector<uint8_t>& image, size_t offset, size_t bytes) {
    // Compares by subtraction because offset + bytes could wrap around and pass. The first test
    // keeps the subtraction from going below zero.
    if (offset > image.size() || bytes > image.size() - offset)
        throw std::runtime_error("PE image truncated at offset " + std::to_string(offset));
    // The lowest byte comes first: 50 45 00 00 gives 0x00004550.
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value |= uint32_t{image[offset + i]} << (8 * i);
    return value;
}
uint16_t U16(const std::vector<uint8_t>& image, size_t offset) {
    return static_cast<uint16_t>(ReadLe(image, offset, 2));
}
uint32_t U32(const std::vector<uint8_t>& image, size_t offset) {
    return ReadLe(image, offset, 4);
}

struct Layout {
    size_t coff;      // offset of the COFF file header
    size_t optional;  // offset of the optional header
    size_t sections;  // offset of the first section header
    uint16_t section_count;
};

Layout ReadLayout(const std::vector<uint8_t>& image) {
    if (U16(image, 0) != 0x5A4D) throw std::runtime_error("no MZ signature at offset 0");
    // The word at 0x3C holds the file offset of the PE signature; the COFF header follows its four
    // bytes.
    size_t pe = U32(image, 0x3C);
    if (U32(image, pe) != 0x00004550)
        throw std::runtime_error("no PE signature at offset " + std::to_string(pe));
    Layout layout{};
    layout.coff = pe + 4;
    layout.section_count = U16(image, layout.coff + 2);
    layout.optional = layout.coff + 20;
    // The optional header's length is stored in the COFF header, so the section table is found
    // from that field and not from a fixed size.
    layout.sections = layout.optional + U16(image, layout.coff + 16);
    return layout;
}

// File offset of a relative virtual address, through the section that holds it.
size_t FileOffset(const std::vector<uint8_t>& image, const Layout& layout, uint32_t rva) {
    for (uint16_t i = 0; i < layout.section_count; ++i) {
        size_t header = layout.sections + 40 * size_t{i};
        uint32_t virtual_size = U32(image, header + 8);
        uint32_t virtual_address = U32(image, header + 12);
        uint32_t raw_size = U32(image, header + 16);
        uint32_t raw_offset = U32(image, header + 20);
        // Either size may be larger: file data is padded for alignment, while memory may extend
        // past it with zeroes. With address 0x1000, raw size 0x200, virtual size 0x300 and raw
        // offset 0x400, RVA 0x1010 maps to 0x410, but 0x1250 has no bytes in the file and throws.
        uint32_t span = virtual_size > raw_size ? virtual_size : raw_size;
        if (rva >= virtual_address && rva - virtual_address < span) {
            if (rva - virtual_address >= raw_size)
                throw std::runtime_error("RVA " + std::to_string(rva) +
                                         " lies in uninitialised data");
            return size_t{raw_offset} + (rva - virtual_address);
        }
    }
    throw std::runtime_error("RVA " + std::to_string(rva) + " is in no section");
}

// RVA and size of one data directory entry of the PE32 optional header.
std::pair<uint32_t, uint32_t> DataDirectory(const std::vector<uint8_t>& image, const Layout& layout,
                                            uint32_t index) {
    // The offsets 92 and 96 below hold only for PE32; the 64-bit format has wider fields before
    // them.
    if (U16(image, layout.optional) != 0x10B)
        throw std::runtime_error("optional header is not PE32");
    // The header states how many directories it has. One beyond that count is reported as {0, 0},
    // which callers treat as absent.
    if (index >= U32(image, layout.optional + 92)) return {0, 0};
    size_t entry = layout.optional + 96 + 8 * size_t{index};
    return {U32(image, entry), U32(image, entry + 4)};
}

// Text without a terminator ends in ReadLe's exception at the end of the image.
std::string ReadCString(const std::vector<uint8_t>& image, size_t offset) {
    std::string text;
    for (;; ++offset) {
        char c = static_cast<char>(ReadLe(image, offset, 1));
        if (c == '\0') return text;
        text += c;
    }
}

// Collects the leaves of the resource tree, whose three levels are type, name and language.
// Directory offsets count from root, while the data itself is addressed by RVA. The image and
// layout are held by reference and must outlive the walk.
struct ResourceWalk {
    const std::vector<uint8_t>& image;
    const Layout& layout;
    size_t root;  // file offset of the resource directory
    std::vector<PeResource> found;

    // Entries of one directory level: (numeric name or -1, offset field with its high bit).
    std::vector<std::pair<int32_t, uint32_t>> Entries(uint32_t directory) {
        size_t at = root + directory;
        // Entries named by strings are counted separately from numbered ones, but both kinds lie
        // in one run of 8-byte records.
        size_t count = size_t{U16(image, at + 12)} + U16(image, at + 14);
        std::vector<std::pair<int32_t, uint32_t>> entries;
        for (size_t i = 0; i < count; ++i) {
            uint32_t name = U32(image, at + 16 + 8 * i);
            uint32_t target = U32(image, at + 20 + 8 * i);
            entries.emplace_back((name & 0x80000000u) ? -1 : static_cast<int32_t>(name), target);
        }
        return entries;
    }

    // The high bit marks an offset that leads to another directory and is not part of it:
    // 0x80000018 becomes 0x18.
    uint32_t Subdirectory(uint32_t target) {
        if (!(target & 0x80000000u))
            throw std::runtime_error("resource tree has a leaf where a directory belongs");
        return target & 0x7FFFFFFFu;
    }

    void Walk() {
        for (auto [type, type_target] : Entries(0)) {
            for (auto [id, id_target] : Entries(Subdirectory(type_target))) {
                for (auto [language, leaf] : Entries(Subdirectory(id_target))) {
                    if (leaf & 0x80000000u)
                        throw std::runtime_error("resource tree is deeper than three levels");
                    // A leaf points to a small record that holds the data's RVA and then its size.
                    size_t entry = root + leaf;
                    uint32_t size = U32(image, entry + 4);
                    size_t data = FileOffset(image, layout, U32(image, entry));
                    ReadLe(image, data, size);  // bounds check of the whole block
                    found.push_back(
                        {type, id, static_cast<uint16_t>(language),
                         std::vector<uint8_t>(image.begin() + data, image.begin() + data + size)});
                }
            }
        }
    }
};

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be opened");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Returns the magic unchecked, so that a caller can compare it itself.
PeHeaders ReadPeHeaders(const std::vector<uint8_t>& image) {
    Layout layout = ReadLayout(image);
    return {U16(image, layout.coff), U16(image, layout.optional), U16(image, layout.optional + 68)};
}

std::vector<std::string> ReadImportedDlls(const std::vector<uint8_t>& image) {
    Layout layout = ReadLayout(image);
    auto [rva, size] = DataDirectory(image, layout, kImportDirectory);
    std::vector<std::string> dlls;
    // An image without imports gives an empty list, not an error.
    if (rva == 0 || size == 0) return dlls;
    // Import descriptors of 20 bytes each, ended by one that is all zero.
    for (size_t at = FileOffset(image, layout, rva);; at += 20) {
        uint32_t name = U32(image, at + 12);
        // The name alone does not decide: the lookup table and address table fields must be zero
        // too.
        if (name == 0 && U32(image, at) == 0 && U32(image, at + 16) == 0) return dlls;
        dlls.push_back(ReadCString(image, FileOffset(image, layout, name)));
    }
}

// Resources come back in the order of the tree, each with its own copy of the data; an image
// without a resource directory gives none.
std::vector<PeResource> ReadResources(const std::vector<uint8_t>& image) {
    Layout layout = ReadLayout(image);
    auto [rva, size] = DataDirectory(image, layout, kResourceDirectory);
    if (rva == 0 || size == 0) return {};
    ResourceWalk walk{image, layout, FileOffset(image, layout, rva), {}};
    walk.Walk();
    return walk.found;
}
