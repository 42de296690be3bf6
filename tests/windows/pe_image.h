// Just enough of the PE file format to check what the cross build put into Velkor2.exe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PeHeaders {
    uint16_t machine;         // 0x14c for i386
    uint16_t optional_magic;  // 0x10b for PE32
    uint16_t subsystem;       // 2 for a GUI program
};

struct PeResource {
    int32_t type;  // numeric type, or -1 when the type is named by a string
    int32_t id;    // numeric name, or -1 when named by a string
    uint16_t language;
    std::vector<uint8_t> data;
};

// Each throws std::runtime_error with a one-line reason when the file is not a sound PE image.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
PeHeaders ReadPeHeaders(const std::vector<uint8_t>& image);
std::vector<std::string> ReadImportedDlls(const std::vector<uint8_t>& image);
std::vector<PeResource> ReadResources(const std::vector<uint8_t>& image);
