// The generator must give back exactly the committed pictures, run after run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Both fonts must be present for the tests that draw; SkipWithoutFonts skips when either is
// missing.
const char* const kFonts[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

// Binary mode keeps every byte as stored. A file that cannot be opened reads as empty.
std::string Contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class Generator : public testing::Test {
  protected:
    // The process id keeps test processes running side by side out of each other's folder.
    // Clearing it first removes what a killed run with the same id may have left.
    void SetUp() override {
        work = fs::temp_directory_path() / ("velkor2-bitmaps-" + std::to_string(getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
    }
    void TearDown() override { fs::remove_all(work); }

    // Exit status of the generator; its standard error lands in stderr_text.
    int Run(const std::string& arguments) {
        const fs::path err = work / "stderr.txt";
        // The command goes through the shell, which splits the arguments at spaces and handles the
        // redirection.
        const std::string command =
            std::string(MAKE_BITMAPS) + " " + arguments + " 2>" + err.string();
        const int status = std::system(command.c_str());
        stderr_text = Contents(err);
        // Removed so that the tests can look at the work folder and find only what the generator
        // left there.
        fs::remove(err);
        // A generator ended by a signal has no exit status; -1 matches none of the expected ones.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // GTEST_SKIP returns from this function only, so the caller must check IsSkipped() and return
    // itself.
    void SkipWithoutFonts() {
        for (const char* font : kFonts)
            if (!fs::exists(font)) GTEST_SKIP() << "font " << font << " not installed";
    }

    fs::path work;
    std::string stderr_text;
};

TEST_F(Generator, RedrawsTheCommittedFilesByteForByteEveryRun) {
    SkipWithoutFonts();
    if (IsSkipped()) return;
    for (const char* run : {"first", "second"}) {
        SCOPED_TRACE(std::string(run) + " run");
        const fs::path out = work / run;
        fs::create_directories(out);
        ASSERT_EQ(Run(out.string() + " " + (out / "sheet.png").string()), 0) << stderr_text;

        int bitmaps = 0;
        for (const auto& item : fs::directory_iterator(VELKOR2_RESOURCE_DIR)) {
            if (item.path().extension() != ".bmp") continue;
            ++bitmaps;
            // Compared inside EXPECT_TRUE so that a mismatch prints the file name and not two
            // binary files.
            EXPECT_TRUE(Contents(out / item.path().filename()) == Contents(item.path()))
                << item.path().filename() << " differs from the generator's";
        }
        // Without this count an empty resource folder would pass the loop.
        EXPECT_EQ(bitmaps, 27);
        EXPECT_TRUE(Contents(out / "sheet.png") == Contents(VELKOR2_SHEET))
            << "contact sheet differs";
    }
}

TEST_F(Generator, RefusesBadArgumentsWithOneLineAndWritesNothing) {
    struct Case {
        std::string arguments;
        int status;
    };
    // Wrong argument counts give 2, a missing output folder gives 1. There is no font check here,
    // so these refusals must come without fonts too.
    const Case cases[] = {
        {"", 2},
        {work.string(), 2},
        {(work / "missing").string() + " " + (work / "sheet.png").string(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("arguments: " + c.arguments);
        EXPECT_EQ(Run(c.arguments), c.status);
        EXPECT_EQ(std::count(stderr_text.begin(), stderr_text.end(), '\n'), 1) << stderr_text;
        EXPECT_TRUE(fs::is_empty(work));
    }
}

TEST_F(Generator, LeavesNoPartFileWhenTheSheetCannotBeWritten) {
    SkipWithoutFonts();
    if (IsSkipped()) return;
    // The output folder exists and only the sheet's folder is missing.
    EXPECT_EQ(Run(work.string() + " " + (work / "no-such-folder" / "sheet.png").string()), 1);
    EXPECT_NE(stderr_text.find("sheet.png"), std::string::npos) << stderr_text;
    EXPECT_EQ(std::count(stderr_text.begin(), stderr_text.end(), '\n'), 1) << stderr_text;
    for (const auto& item : fs::directory_iterator(work)) {
        EXPECT_NE(item.path().extension(), ".part") << item.path();
    }
}

}  // namespace
