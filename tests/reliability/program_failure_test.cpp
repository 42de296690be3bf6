// The program's failures that the other suites leave out: each gives one line saying what and
// where, its exit status, and leaves nothing behind but what was there before; and the
// timedemo line, which changes nothing else.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "tests/support/file_text.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"

namespace {

const std::string PROGRAM = VELKOR2_PROGRAM;
const std::string BROKEN_BITMAP = BROKEN_BITMAP_PROGRAM;
const std::string REPLAYS = RELIABILITY_REPLAYS;

using Entries = std::set<std::string>;

// Everything in the folder but hidden files, subfolders as "name/".
Entries EntriesIn(const std::string& folder, const std::string& under = "") {
    Entries names;
    if (DIR* dir = opendir((folder + "/" + under).c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == ".." || name[0] == '.') continue;
            names.insert(name + (entry->d_type == DT_DIR ? "/" : ""));
        }
        closedir(dir);
    }
    return names;
}

struct FailingRun {
    const char* what;
    std::string program;
    std::set<std::string> folders;  // made before the run, inside the scratch folder
    std::string arguments;
    int status;
    std::string error;
    Entries left;        // in the scratch folder afterwards
    Entries shots_left;  // in its shots/ afterwards
};

TEST(ProgramFailureTest, SaysWhatAndWhereAndLeavesNothingBehind) {
    const std::string shots = "'" + REPLAYS + "/three-shots.replay'";
    const FailingRun runs[] = {
        {"a folder as the replay",
         PROGRAM,
         {"sub"},
         "--headless --replay sub --trace trace.jsonl",
         2,
         "sub: cannot read the replay: Is a directory\n",
         {"sub/"},
         {}},
        {"a file as the shots folder",
         PROGRAM,
         {"sub"},
         "--headless --replay " + shots + " --shots " + shots + " --trace trace.jsonl",
         1,
         "velkor2: --shots folder " + shots.substr(1, shots.size() - 2) + " is not a folder\n",
         {"sub/"},
         {}},
        // The first shot is written whole; the second meets a folder of its name; the run
        // stops writing, keeps no trace and no half-made picture.
        {"a shot that cannot be written",
         PROGRAM,
         {"shots", "shots/shot-0002.png"},
         "--headless --replay " + shots + " --shots shots --trace trace.jsonl",
         1,
         "velkor2: cannot write shots/shot-0002.png: Is a directory\n",
         {"shots/"},
         {"shot-0001.png", "shot-0002.png/"}},
        {"a broken embedded bitmap",
         BROKEN_BITMAP,
         {"shots"},
         "--headless --replay " + shots + " --shots shots --trace trace.jsonl",
         1,
         "bitmap resource 110 (110-small-explosion.bmp): header gives a file size of 598 bytes, "
         "the resource has 100\n",
         {"shots/"},
         {}},
        {"--timedemo in a window",
         PROGRAM,
         {},
         "--replay " + shots + " --timedemo",
         2,
         "velkor2: --timedemo works only with --headless (see velkor2 --help)\n",
         {},
         {}},
    };
    for (const FailingRun& run : runs) {
        ScratchFolder scratch("reliability");
        for (const std::string& folder : run.folders)
            ASSERT_EQ(mkdir((scratch.path + "/" + folder).c_str(), 0755), 0) << folder;
        ProgramRun result = RunIn(scratch.path, run.program, run.arguments);
        EXPECT_EQ(result.status, run.status) << run.what;
        EXPECT_EQ(result.err, run.error) << run.what;
        EXPECT_EQ(result.out, "") << run.what;
        EXPECT_EQ(EntriesIn(scratch.path), run.left) << run.what;
        EXPECT_EQ(EntriesIn(scratch.path, "shots"), run.shots_left) << run.what;
    }
}

TEST(ProgramFailureTest, TimedemoAddsOneLineAtTheEndAndChangesNothingElse) {
    ScratchFolder scratch("reliability");
    const std::string replay = "--headless --replay '" + REPLAYS + "/three-shots.replay'";
    ProgramRun plain = RunIn(scratch.path, PROGRAM, replay + " --trace -");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ProgramRun timed = RunIn(scratch.path, PROGRAM, replay + " --trace - --timedemo");
    EXPECT_EQ(timed.status, 0);
    EXPECT_TRUE(timed.out == plain.out) << "the trace changed";

    long long ticks = -1, paints = -1;
    char seconds[32] = "", rate[32] = "", tick_rate[32] = "";
    int end = 0;
    int got = std::sscanf(timed.err.c_str(),
                          "timedemo: %lld ticks, %lld paints, %31[0-9.] s, "
                          "%31[0-9.] paints/s, %31[0-9.] ticks/s%n",
                          &ticks, &paints, seconds, rate, tick_rate, &end);
    ASSERT_EQ(got, 5) << timed.err;
    EXPECT_EQ(timed.err.substr(end), "\n") << "one line and nothing else";
    auto decimals = [](const std::string& number) {
        std::size_t point = number.find('.');
        return point == std::string::npos ? -1 : static_cast<int>(number.size() - point - 1);
    };
    EXPECT_EQ(decimals(seconds), 3) << seconds;
    EXPECT_EQ(decimals(rate), 1) << rate;
    EXPECT_EQ(decimals(tick_rate), 1) << tick_rate;
    // Both rates come from the same seconds: their ratio is the counts'.
    const double rates = std::strtod(tick_rate, nullptr) / std::strtod(rate, nullptr);
    EXPECT_NEAR(rates, static_cast<double>(ticks) / paints, 0.01) << timed.err;
    // The counts are the trace's last T and paint count.
    std::string last = plain.out.substr(plain.out.rfind('{'));
    const std::string counts =
        "\"t\":" + std::to_string(ticks) + ",\"p\":" + std::to_string(paints);
    EXPECT_NE(last.find(counts + ","), std::string::npos) << last;

    // The pictures too are the same with it and without it.
    ASSERT_EQ(mkdir((scratch.path + "/a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((scratch.path + "/b").c_str(), 0755), 0);
    EXPECT_EQ(RunIn(scratch.path, PROGRAM, replay + " --shots a").status, 0);
    EXPECT_EQ(RunIn(scratch.path, PROGRAM, replay + " --shots b --timedemo").status, 0);
    for (const char* name : {"shot-0001.png", "shot-0002.png", "shot-0003.png"}) {
        std::string a = FileText(scratch.path + "/a/" + name);
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == FileText(scratch.path + "/b/" + name)) << name;
    }
}

}  // namespace
