// What the cross build put into Velkor2.exe: a 32-bit GUI program needing only system DLLs,
// with the game's 27 pictures, its Japanese menu, its icon and its version as resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/expected_bitmaps.h"
#include "tests/windows/menu_template.h"
#include "tests/windows/pe_image.h"

namespace {

constexpr int32_t kBitmapType = 2;
constexpr int32_t kMenuType = 4;
constexpr int32_t kIconType = 3;
constexpr int32_t kIconGroupType = 14;
constexpr int32_t kVersionType = 16;
constexpr uint16_t kJapanese = 1041;

// Read once; a missing or broken exe fails each test with the reader's one-line reason.
const std::vector<uint8_t>& Exe() {
    static const std::vector<uint8_t> image = ReadWholeFile(VELKOR2_EXE_PATH);
    return image;
}

std::vector<PeResource> ResourcesOfType(int32_t type) {
    std::vector<PeResource> all = ReadResources(Exe()), of_type;
    std::copy_if(all.begin(), all.end(), std::back_inserter(of_type),
                 [type](const PeResource& r) { return r.type == type; });
    return of_type;
}

TEST(ExeLayout, IsA32BitGuiProgram) {
    PeHeaders headers = ReadPeHeaders(Exe());
    EXPECT_EQ(headers.machine, 0x14C);
    EXPECT_EQ(headers.optional_magic, 0x10B);
    EXPECT_EQ(headers.subsystem, 2);
}

TEST(ExeLayout, ImportsOnlySystemDlls) {
    // Anything else (libgcc_s, libstdc++, libwinpthread) would have to ship beside the exe.
    const std::array<std::string, 6> system_dlls = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                                    "msvcrt.dll",   "winmm.dll",  "shell32.dll"};
    std::vector<std::string> dlls = ReadImportedDlls(Exe());
    EXPECT_FALSE(dlls.empty());
    for (std::string dll : dlls) {
        std::transform(dll.begin(), dll.end(), dll.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        EXPECT_NE(std::find(system_dlls.begin(), system_dlls.end(), dll), system_dlls.end()) << dll;
    }
}

// The standard 16-colour VGA palette as the bitmaps store it: blue, green, red, 0.
constexpr uint8_t kVgaPalette[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

int32_t I32(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<int32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16 |
                                uint32_t{d[at + 3]} << 24);
}
int32_t I16(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8;
}

TEST(ExeLayout, HoldsTheTwentySevenBitmapsAsTheirFilesDrawThem) {
    std::vector<PeResource> bitmaps = ResourcesOfType(kBitmapType);
    EXPECT_EQ(bitmaps.size(), std::size(EXPECTED_BITMAPS));
    for (const ExpectedBitmap& expected : EXPECTED_BITMAPS) {
        SCOPED_TRACE(FileName(expected));
        auto found = std::find_if(bitmaps.begin(), bitmaps.end(),
                                  [&](const PeResource& r) { return r.id == expected.id; });
        ASSERT_NE(found, bitmaps.end()) << "no bitmap resource " << expected.id;
        EXPECT_EQ(found->language, kJapanese);
        const std::vector<uint8_t>& dib = found->data;
        int32_t stride = (expected.width * 4 + 31) / 32 * 4;
        ASSERT_EQ(dib.size(), 40u + 64u + size_t(stride * expected.height));
        EXPECT_EQ(I32(dib, 0), 40);  // information header size
        EXPECT_EQ(I32(dib, 4), expected.width);
        EXPECT_EQ(I32(dib, 8), expected.height);  // positive: rows bottom-up
        EXPECT_EQ(I16(dib, 12), 1);               // planes
        EXPECT_EQ(I16(dib, 14), 4);               // bits per pixel
        EXPECT_EQ(I32(dib, 16), 0);               // uncompressed
        for (int c = 0; c < 16; ++c) {
            const uint8_t* entry = &dib[40 + 4 * c];
            EXPECT_EQ((std::array{entry[0], entry[1], entry[2]}),
                      (std::array{kVgaPalette[c][2], kVgaPalette[c][1], kVgaPalette[c][0]}))
                << "palette entry " << c;
        }
        // The resource is the file without its 14-byte file header: a stale build shows here.
        std::vector<uint8_t> file =
            ReadWholeFile(std::string(VELKOR2_RESOURCE_DIR) + "/" + FileName(expected));
        ASSERT_GT(file.size(), 14u);
        EXPECT_TRUE(std::equal(dib.begin(), dib.end(), file.begin() + 14, file.end()))
            << "resource differs from the file";
    }
}

// The group names one image per size; each is a 32-bit DIB with its AND mask, the ball's colour
// at the centre and transparent at the corners.
TEST(ExeLayout, HoldsTheBallIconAtEverySize) {
    std::vector<PeResource> groups = ResourcesOfType(kIconGroupType);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].id, 103);
    EXPECT_EQ(groups[0].language, kJapanese);
    const std::vector<uint8_t>& group = groups[0].data;
    ASSERT_GE(group.size(), 6u);
    EXPECT_EQ(I16(group, 2), 1);  // icons, not cursors
    const int count = I16(group, 4);
    ASSERT_EQ(group.size(), 6u + 14u * size_t(count));
    std::vector<PeResource> images = ResourcesOfType(kIconType);
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i) {
        const size_t entry = 6 + 14 * size_t(i);
        const int size = group[entry] == 0 ? 256 : group[entry];
        SCOPED_TRACE("icon of " + std::to_string(size) + " pixels");
        sizes.push_back(size);
        EXPECT_EQ(group[entry + 1], group[entry]);  // square
        EXPECT_EQ(I16(group, entry + 6), 32);
        const int id = I16(group, entry + 12);
        auto image = std::find_if(images.begin(), images.end(),
                                  [&](const PeResource& r) { return r.id == id; });
        ASSERT_NE(image, images.end()) << "no icon image " << id;
        const std::vector<uint8_t>& dib = image->data;
        const size_t mask_stride = (size_t(size) + 31) / 32 * 4;
        ASSERT_EQ(dib.size(), 40u + size_t(size) * size * 4 + mask_stride * size);
        EXPECT_EQ(I32(group, entry + 8), int32_t(dib.size()));
        EXPECT_EQ(I32(dib, 4), size);
        EXPECT_EQ(I32(dib, 8), 2 * size);  // colour rows and mask rows
        EXPECT_EQ(I16(dib, 14), 32);
        auto pixel = [&](int x, int y) {
            return I32(dib, 40 + (size_t(y) * size + x) * 4);
        };
        EXPECT_EQ(uint32_t(pixel(size / 2, size / 2)), 0xFF00FFFFu);  // opaque cyan, as BGRA
        EXPECT_EQ(pixel(0, 0), 0);
        EXPECT_EQ(pixel(size - 1, size - 1), 0);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));
}

}  // namespace

// gtest finds this through the namespace of MenuEntry.
void PrintTo(const MenuEntry& entry, std::ostream* out) {
    *out << (entry.popup ? "popup " : "item ") << entry.id << " flags " << entry.flags << " [";
    for (char16_t unit : entry.text)
        *out << " U+" << std::hex << unsigned(unit) << std::dec;
    *out << " ] {";
    for (const MenuEntry& child : entry.children)
        PrintTo(child, out), *out << "; ";
    *out << "}";
}

namespace {

MenuEntry Item(std::u16string text, uint16_t id) {
    return {0, false, id, std::move(text), {}};
}
MenuEntry Popup(std::u16string text, std::vector<MenuEntry> items) {
    return {0, true, 0, std::move(text), std::move(items)};
}

TEST(ExeLayout, HoldsTheJapaneseMenu) {
    std::vector<PeResource> menus = ResourcesOfType(kMenuType);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].id, 104);
    EXPECT_EQ(menus[0].language, kJapanese);
    const std::vector<MenuEntry> expected = {
        Popup(u" FILE(&f)", {Item(u"リセット(&r)", 40002), Item(u"終了(&s)", 40001)}),
        Popup(u"難易度(&n)", {Item(u"レベル１(&1)", 40003), Item(u"レベル２(&2)", 40004),
                              Item(u"レベル３(&3)", 40005)}),
    };
    EXPECT_EQ(DecodeMenuTemplate(menus[0].data), expected);
}

// The value of a string in the version resource: after its UTF-16 key, aligned to 4 bytes.
std::u16string VersionString(const std::vector<uint8_t>& data, const std::u16string& key) {
    std::vector<uint8_t> needle;
    for (char16_t unit : key + u'\0')
        needle.push_back(static_cast<uint8_t>(unit)), needle.push_back(unit >> 8);
    auto at = std::search(data.begin(), data.end(), needle.begin(), needle.end());
    if (at == data.end()) return u"(no " + key + u")";
    size_t i = (static_cast<size_t>(at - data.begin()) + needle.size() + 3) / 4 * 4;
    std::u16string value;
    for (; i + 1 < data.size() && (data[i] | data[i + 1]); i += 2)
        value += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    return value;
}

TEST(ExeLayout, CarriesTheBuildsVersion) {
    std::vector<PeResource> versions = ResourcesOfType(kVersionType);
    ASSERT_EQ(versions.size(), 1u);
    const std::vector<uint8_t>& data = versions[0].data;
    // The fixed part follows the 6-byte header and the key "VS_VERSION_INFO", padded.
    ASSERT_GT(data.size(), 40u + 16u);
    EXPECT_EQ(static_cast<uint32_t>(I32(data, 40)), 0xFEEF04BDu);
    const int expected[4] = {VELKOR2_VERSION_NUMBERS};
    const int32_t file_ms = I32(data, 48), file_ls = I32(data, 52);
    EXPECT_EQ((std::array{file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF}),
              (std::array{expected[0], expected[1], expected[2], expected[3]}));
    const std::string version = VELKOR2_VERSION;
    const std::u16string expected_text(version.begin(), version.end());
    EXPECT_EQ(VersionString(data, u"ProductVersion"), expected_text);
    EXPECT_EQ(VersionString(data, u"FileVersion"), expected_text);
}

}  // namespace
