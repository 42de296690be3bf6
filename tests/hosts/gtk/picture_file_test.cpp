// Where F12 puts its pictures: the desktop's pictures folder, never home itself nor the current
// folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "hosts/gtk/picture_file.h"
#include "tests/support/scratch_folder.h"

namespace {

// Both paths begin with a slash, because they are appended to the scratch folder's path as they
// stand.
struct FolderCase {
    const char* name;
    const char* pictures;  // under the scratch folder; nullptr: the desktop names none
    const char* chosen;    // under the scratch folder
};

class PicturesFolderTest : public testing::TestWithParam<FolderCase> {};

TEST_P(PicturesFolderTest, ChoosesTheDesktopsFolderOrPicturesInHome) {
    ScratchFolder scratch("pictures");
    const std::string home = scratch.path + "/home";
    // The parent comes first, since mkdir makes one level only. Pictures is left out on purpose:
    // where it is the answer, the function under test must have made it.
    for (const char* folder : {"/home", "/home/Bilder"})
        ASSERT_EQ(mkdir((scratch.path + folder).c_str(), 0755), 0);
    const FolderCase& folder = GetParam();
    // Kept in a variable of its own so that the pointer from c_str() stays good through the call.
    const std::string pictures =
        folder.pictures != nullptr ? scratch.path + folder.pictures : std::string();
    const std::string chosen =
        ChoosePicturesFolder(folder.pictures != nullptr ? pictures.c_str() : nullptr, home);
    EXPECT_EQ(chosen, scratch.path + folder.chosen);
    EXPECT_TRUE(std::filesystem::is_directory(chosen)) << "not made";
}

// "/home/" differs from home as a string but is the same folder, so it too must give
// /home/Pictures.
INSTANTIATE_TEST_SUITE_P(
    Folders, PicturesFolderTest,
    testing::Values(FolderCase{"the_desktops_own", "/home/Bilder", "/home/Bilder"},
                    FolderCase{"home_itself", "/home", "/home/Pictures"},
                    FolderCase{"home_with_a_trailing_slash", "/home/", "/home/Pictures"},
                    FolderCase{"a_folder_that_is_gone", "/home/Gone", "/home/Pictures"},
                    FolderCase{"none", nullptr, "/home/Pictures"}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

}  // namespace
