// The window's settings file: read back as written, and a file that is not ours is refused
// whole, with one line that names it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "hosts/gtk/host_settings.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_folder.h"

namespace {

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(HostSettings, WrittenThenReadBackTheSameInAFolderMadeForThem) {
    const ScratchFolder scratch("settings");
    const std::string path = scratch.path + "/config/velkor2/settings.ini";
    std::string error;
    HostSettings settings;
    ASSERT_TRUE(LoadHostSettings(path, &settings, &error)) << "a missing file is no error";
    EXPECT_EQ(settings.scale, 0);
    EXPECT_EQ(settings.speed, 0);
    EXPECT_FALSE(settings.fullscreen);

    ASSERT_TRUE(SaveHostSettings(path, {3, true, 240}, &error)) << error;
    ASSERT_TRUE(LoadHostSettings(path, &settings, &error)) << error;
    EXPECT_EQ(settings.scale, 3);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_EQ(settings.speed, 240);
}

TEST(HostSettings, ABrokenFileGivesTheDefaultsAndOneLineNamingIt) {
    const ScratchFolder scratch("settings");
    const std::string path = scratch.path + "/settings.ini";
    for (const char* text :
         {"[window\nscale=2\n", "scale=2\n", "[window]\nscale=two\n", "[window]\nscale=0\n",
          "[window]\nspeed=5\n", "[window]\nspeed=1001\n", "[window]\nfullscreen=maybe\n",
          "[window]\nscale=2\nspeed=60x\n", "\xff\xfe[window]\n"}) {
        WriteText(path, text);
        HostSettings settings;
        std::string error;
        EXPECT_FALSE(LoadHostSettings(path, &settings, &error)) << text;
        EXPECT_EQ(settings.scale, 0) << text;
        EXPECT_EQ(settings.speed, 0) << text;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(HostSettings, AFileThatCannotBeWrittenLeavesTheOldOne) {
    const ScratchFolder scratch("settings");
    const std::string path = scratch.path + "/settings.ini";
    WriteText(path, "[window]\nscale=2\n");
    std::string error;
    // Its folder is a file, so the settings cannot go there.
    EXPECT_FALSE(SaveHostSettings(path + "/settings.ini", {1, false, 60}, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(FileText(path), "[window]\nscale=2\n");
}

}  // namespace
