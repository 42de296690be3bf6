// The program carries its resources: the 27 bitmaps by ID and the menu script as written.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "render/drawing_surfaces.h"
#include "resources/embedded_resources.h"

namespace {

TEST(EmbeddedResourcesTest, EveryBitmapSlotHasItsResourceAndNothingElseIsThere) {
    for (int slot = 0; slot < BITMAP_COUNT; ++slot) {
        const EmbeddedResource* bitmap = FindBitmapResource(BitmapResourceId(slot));
        ASSERT_NE(bitmap, nullptr) << BitmapResourceId(slot);
        // The file name must start with the three-digit ID and a hyphen, as "114-" for 114, which
        // ties the entry to its own picture and not just to some bitmap.
        EXPECT_EQ(std::string(bitmap->file).substr(0, 4),
                  std::to_string(BitmapResourceId(slot)) + "-");
    }
    // 104 is the menu's ID, so the bitmap lookup must not find a resource of the other type.
    for (int id : {0, 100, 103, 104, 130})
        EXPECT_EQ(FindBitmapResource(id), nullptr) << id;
}

TEST(EmbeddedResourcesTest, MenuIsTheScriptAsWritten) {
    std::ifstream file(MENU_SCRIPT, std::ios::binary);
    // Binary mode and the stream buffer iterator keep whitespace and line ends as they are in the
    // file, so the comparison below is byte for byte.
    const std::string written{std::istreambuf_iterator<char>(file), {}};
    const EmbeddedResource* menu = FindMenuResource(104);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(menu->bytes), menu->size), written);
    EXPECT_EQ(FindMenuResource(101), nullptr);
}

}  // namespace
