/*
 * These tests drive OutputFile through Open, Write, Seek and Finish, then look at the result from
 * outside through the file system. Three of them write into the scratch folder and check which
 * names appear there and what the file holds. The last one opens device nodes instead, where the
 * output has to go to the device itself. The order of calls matters: an output counts as complete
 * only after a successful Finish, and destroying the object earlier abandons it.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/output_file.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_folder.h"

namespace {

class OutputFileTest : public testing::Test {
  protected:
    // A failed assertion here keeps the test body from running. With an empty folder_, a path such
    // as folder_ + "/trace.jsonl" would point at the root directory.
    void SetUp() override { ASSERT_FALSE(folder_.empty()); }

    // Skipping names that start with a dot drops "." and ".." but also hidden files. readdir gives
    // no fixed order, so a comparison with more than one expected name would need sorting first.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        DIR* dir = opendir(folder_.c_str());
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(dir);
        return names;
    }

    // Declared before folder_, because members are initialised in declaration order and folder_
    // reads scratch_.path.
    const ScratchFolder scratch_{"output"};
    const std::string folder_ = scratch_.path;
};

TEST_F(OutputFileTest, AppearsUnderItsNameOnlyWhenFinished) {
    std::string path = folder_ + "/trace.jsonl";
    std::string error;
    OutputFile file;
    ASSERT_TRUE(file.Open(path, "trace", &error)) << error;
    ASSERT_TRUE(file.Write("one\n"));
    ASSERT_TRUE(file.Write("two\n"));
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    ASSERT_TRUE(file.Finish(&error)) << error;
    EXPECT_EQ(Entries(), std::vector<std::string>{"trace.jsonl"});
    EXPECT_EQ(FileText(path), "one\ntwo\n");
}

TEST_F(OutputFileTest, ASeekBackPatchesWhatWasWritten) {
    // As a container patches its header once the sizes are known.
    std::string path = folder_ + "/clip.mkv";
    std::string error;
    OutputFile file;
    ASSERT_TRUE(file.Open(path, "video", &error)) << error;
    ASSERT_TRUE(file.Write("size=????;data"));
    ASSERT_TRUE(file.Seek(5));
    ASSERT_TRUE(file.Write("0004"));
    // The first write is 14 bytes long and the patch covers bytes 5 to 8, so this returns to the
    // end. Without it, ";end" would land on ";dat".
    ASSERT_TRUE(file.Seek(14));
    ASSERT_TRUE(file.Write(";end"));
    ASSERT_TRUE(file.Finish(&error)) << error;
    EXPECT_EQ(FileText(path), "size=0004;data;end");
}

TEST_F(OutputFileTest, UnfinishedLeavesNothingAndKeepsAnOlderFile) {
    std::string path = folder_ + "/trace.jsonl";
    std::ofstream(path) << "older\n";
    {
        std::string error;
        OutputFile file;
        ASSERT_TRUE(file.Open(path, "trace", &error)) << error;
        // Leaving the scope destroys the file without Finish, which is the case under test.
        file.Write("half");
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"trace.jsonl"});
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "older");
}

TEST_F(OutputFileTest, DevicesAreWrittenInPlace) {
    std::string error;
    {
        OutputFile file;
        ASSERT_TRUE(file.Open("/dev/null", "trace", &error)) << error;
        EXPECT_TRUE(file.Write("gone\n"));
        EXPECT_TRUE(file.Finish(&error)) << error;
    }
    struct stat status;
    ASSERT_EQ(stat("/dev/null", &status), 0);
    // Still a character device, so Finish did not put a regular file in place of the node.
    EXPECT_TRUE(S_ISCHR(status.st_mode));

    OutputFile full;
    ASSERT_TRUE(full.Open("/dev/full", "trace", &error)) << error;
    // The result of Write is left unchecked because buffering decides whether the error shows here
    // or later. Finish has to report it either way.
    full.Write(std::string(1 << 16, 'x'));
    EXPECT_FALSE(full.Finish(&error));
    EXPECT_EQ(error, "cannot write trace /dev/full: No space left on device");
}

}  // namespace
