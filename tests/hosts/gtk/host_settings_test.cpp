// The window's settings file: read back as written, and a file that is not ours is refused
// whole, with one line that names it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "hosts/gtk/host_settings.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_folder.h"

namespace {

// Checks that window settings survive a save and a load, and that a bad file yields the defaults
// plus an error naming its path. Each test works in its own scratch folder. Where a test needs a
// file to exist first, WriteText puts the raw bytes there, and its temporary stream closes at the
// end of the statement, so the text is on disk before the next call. Results are judged by the
// loaded fields, the error text and what is left on disk.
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
    EXPECT_EQ(settings.language, "ja");

    // The values go by position: scale, fullscreen, speed, language, keys, records_url, player,
    // ghost. Each differs from what the struct held after the first load, so a field that was not
    // saved or not read back shows up below. The config/velkor2 folders do not exist yet, so
    // saving has to make them.
    ASSERT_TRUE(SaveHostSettings(path,
                                 {3,
                                  true,
                                  240,
                                  "en",
                                  {{"up", "w"}, {"start", "space"}},
                                  "https://records.example/velkor2/",
                                  "ann",
                                  true},
                                 &error))
        << error;
    ASSERT_TRUE(LoadHostSettings(path, &settings, &error)) << error;
    EXPECT_EQ(settings.scale, 3);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_EQ(settings.speed, 240);
    EXPECT_EQ(settings.language, "en");
    EXPECT_EQ(settings.keys,
              (std::vector<std::pair<std::string, std::string>>{{"up", "w"}, {"start", "space"}}));
    EXPECT_EQ(settings.records_url, "https://records.example/velkor2/");
    EXPECT_EQ(settings.player, "ann");
    EXPECT_TRUE(settings.ghost);
    EXPECT_NE(FileText(path).find("ghost=on\n"), std::string::npos) << "as the player writes it";
}

TEST(HostSettings, ABrokenFileGivesTheDefaultsAndOneLineNamingIt) {
    const ScratchFolder scratch("settings");
    const std::string path = scratch.path + "/settings.ini";
    // Each text has one fault: broken syntax, a key outside a section, or a value that is refused.
    // Scale 0 is refused in a file although it is the default in the struct.
    for (const char* text :
         {"[window\nscale=2\n", "scale=2\n", "[window]\nscale=two\n", "[window]\nscale=0\n",
          "[window]\nspeed=5\n", "[window]\nspeed=1001\n", "[window]\nfullscreen=maybe\n",
          "[window]\nscale=2\nspeed=60x\n", "[window]\nlanguage=de\n", "\xff\xfe[window]\n",
          "[window]\nrecords_url=ftp://records.example/\n",
          "[window]\nrecords_url=http://records.example/?x=1\n", "[window]\nghost=true\n"}) {
        WriteText(path, text);
        HostSettings settings;
        std::string error;
        EXPECT_FALSE(LoadHostSettings(path, &settings, &error)) << text;
        // In the text with speed=60x, a good scale=2 comes first, so 0 here shows that nothing
        // read before the fault is kept.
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
    EXPECT_FALSE(
        SaveHostSettings(path + "/settings.ini", {1, false, 60, "ja", {}, "", ""}, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(FileText(path), "[window]\nscale=2\n");
}

TEST(HostSettings, AFileFarLargerThanSettingsOrNotAFileIsRefusedAtOnce) {
    const ScratchFolder scratch("settings");
    const std::string huge = scratch.path + "/huge.ini";
    // The text starts as valid settings and then runs to over 8 MiB (8 << 20 bytes) of '#', far
    // past the 65536 limit. The other case, /dev/zero, never reaches an end, so reading it whole
    // would not return.
    WriteText(huge, "[window]\nscale=2\n" + std::string(8 << 20, '#'));
    const std::pair<std::string, std::string> cases[] = {
        {huge, "settings " + huge + ": the file is larger than 65536 bytes"},
        {"/dev/zero", "settings /dev/zero: not a plain file"},
    };
    for (const auto& [path, reason] : cases) {
        HostSettings settings;
        std::string error;
        EXPECT_FALSE(LoadHostSettings(path, &settings, &error)) << path;
        EXPECT_EQ(error, reason);
        EXPECT_EQ(settings.scale, 0) << path;
    }
}

TEST(HostSettings, ALinkedFileIsWrittenThroughItsLink) {
    const ScratchFolder scratch("settings");
    const std::string kept = scratch.path + "/dotfiles/velkor2.ini";
    const std::string path = scratch.path + "/config/settings.ini";
    ASSERT_EQ(mkdir((scratch.path + "/dotfiles").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((scratch.path + "/config").c_str(), 0755), 0);
    WriteText(kept, "[window]\nscale=2\n");
    // A relative target is resolved from the link's own folder, config, hence the leading "..".
    ASSERT_EQ(symlink("../dotfiles/velkor2.ini", path.c_str()), 0);
    std::string error;
    ASSERT_TRUE(SaveHostSettings(path, {3, false, 60, "ja", {}, "", ""}, &error)) << error;
    struct stat link;
    // lstat looks at the link itself where stat would follow it. Had saving replaced the link with
    // a new file, this would fail and the linked file would still say scale=2.
    ASSERT_EQ(lstat(path.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    HostSettings settings;
    ASSERT_TRUE(LoadHostSettings(kept, &settings, &error)) << error;
    EXPECT_EQ(settings.scale, 3);
}

}  // namespace
