// The faults a hostile user found, each by its repro, each now giving the sound result: one line
// that says what and where, the exit status that tells it, and nothing left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/bounded_wait.h"
#include "tests/support/file_text.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"

namespace {

const std::string PROGRAM = VELKOR2_PROGRAM;
const std::string H = "velkor2-replay 1\n";

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct Fault {
    const char* what;
    std::string replay;     // written to r.replay first, when not empty
    std::string arguments;  // to the program, run in the scratch folder
    int status;
    std::string error;
    std::set<std::string> left;        // in the scratch folder afterwards
    std::set<std::string> shots = {};  // in its shots folder afterwards
};

void Check(const Fault& fault, const std::string& program = PROGRAM) {
    ScratchFolder scratch("fault");
    ASSERT_EQ(mkdir((scratch.path + "/shots").c_str(), 0755), 0);
    std::set<std::string> left = fault.left;
    left.insert("shots");
    if (!fault.replay.empty()) {
        WriteText(scratch.path + "/r.replay", fault.replay);
        ASSERT_EQ(symlink("r.replay", (scratch.path + "/symbolic.replay").c_str()), 0);
        ASSERT_EQ(
            link((scratch.path + "/r.replay").c_str(), (scratch.path + "/hard.replay").c_str()), 0);
        left.insert({"r.replay", "symbolic.replay", "hard.replay"});
    }
    ProgramRun run = RunIn(scratch.path, program, fault.arguments);
    EXPECT_EQ(run.status, fault.status) << fault.what;
    EXPECT_EQ(run.err, fault.error) << fault.what;
    EXPECT_EQ(VisibleEntries(scratch.path), left) << fault.what;
    EXPECT_EQ(VisibleEntries(scratch.path + "/shots"), fault.shots) << fault.what;
    if (!fault.replay.empty()) {
        EXPECT_EQ(FileText(scratch.path + "/r.replay"), fault.replay) << fault.what;
    }
}

TEST(FaultTable, EachReproGivesOneLineAndLosesNothing) {
    const std::string name_250(250, 'n');
    const std::string name_252(252, 'n');
    const Fault faults[] = {
        {"a replay of endless bytes and no line ending",
         "",
         "--headless --replay /dev/zero",
         2,
         "/dev/zero:1: the line is longer than 4096 bytes\n",
         {}},
        {"the trace over the replay",
         H,
         "--headless --replay r.replay --trace r.replay",
         2,
         "velkor2: --trace r.replay would overwrite the replay r.replay being read\n",
         {}},
        {"the trace over the replay through a symbolic link",
         H,
         "--headless --replay r.replay --trace symbolic.replay",
         2,
         "velkor2: --trace symbolic.replay would overwrite the replay r.replay being read\n",
         {}},
        {"the recording over the replay through a hard link",
         H,
         "--replay r.replay --record hard.replay",
         2,
         "velkor2: --record hard.replay would overwrite the replay r.replay being read\n",
         {}},
        {"a trace name of 250 bytes",
         H + "0 close\n",
         "--headless --replay r.replay --trace " + name_250,
         0,
         "",
         {name_250}},
        {"a control character from a replay line",
         H + "0 \xC2\x9B"
             "2J\n",
         "--headless --replay r.replay",
         2,
         "r.replay:2: unknown event \"\\xC2\\x9B2J\"\n",
         {}},
        {"a newline in a file name",
         "",
         "--headless --replay 'a\nb'",
         2,
         "a\\x0Ab: cannot read the replay: No such file or directory\n",
         {}},
        {"a control character in an argument",
         "",
         "--scale '\xC2\x9B'",
         2,
         "velkor2: --scale must be 1, 2, 3 or 4, not '\\xC2\\x9B' (see velkor2 --help)\n",
         {}},
        {"a byte that is not UTF-8 in an option",
         "",
         "'--\xFF\n'",
         2,
         "velkor2: unknown option '--\\xFF\\x0A' (see velkor2 --help)\n",
         {}},
        // The trace device refuses its first lines; the run stops there, before the second
        // shot.
        {"an output that fails",
         H + "0 shot\n100000 shot\n100000 close\n",
         "--headless --replay r.replay --trace /dev/full --shots shots",
         1,
         "velkor2: cannot write trace /dev/full: No space left on device\n",
         {}},
        {"a video name of 256 bytes, refused before the run",
         H + "0 shot\n0 close\n",
         "--headless --replay r.replay --shots shots --video " + name_252 + ".gif",
         1,
         "velkor2: cannot create video " + name_252 + ".gif: File name too long\n",
         {}},
        {"shots of a whole run",
         H + "0 shot\n0 shot\n0 close\n",
         "--headless --replay r.replay --shots shots",
         0,
         "",
         {},
         {"shot-0001.png", "shot-0002.png"}},
    };
    for (const Fault& fault : faults)
        Check(fault);
}

// The program's status and standard error where its standard output goes into a pipe.
std::string Piped(const std::string& arguments, const std::string& reader) {
    return "-c \"'" + PROGRAM + "' " + arguments + " | " + reader +
           " >/dev/null; exit \\${PIPESTATUS[0]}\"";
}

TEST(FaultTable, StandardOutputIntoAPipe) {
    const std::string long_run = H + "0 keydown 13\n0 shot\n100000 close\n";
    const std::string closed = "velkor2: cannot write trace standard output: Broken pipe\n";
    const std::string to_head = "--headless --replay r.replay --trace - ";
    const Fault faults[] = {
        {"standard output under two names",
         H,
         Piped("--replay r.replay --record /dev/stdout --trace -", "cat"),
         2,
         "velkor2: --trace and --record name the same file - (/dev/stdout)\n",
         {}},
        {"a link to standard output as the video",
         H,
         "-c \"ln -s /dev/stdout stdout.gif; '" + PROGRAM +
             "' --headless --replay r.replay --trace - --video stdout.gif | cat >/dev/null; "
             "exit \\${PIPESTATUS[0]}\"",
         2,
         "velkor2: --trace and --video name the same file - (stdout.gif)\n",
         {"stdout.gif"}},
    };
    for (const Fault& fault : faults)
        Check(fault, "/bin/bash");
    // A reader that stops early ends the run as a failed output does: nothing kept, whatever
    // else the run writes.
    const std::pair<const char*, std::string> alongside[] = {
        {"the trace alone", ""},
        {"the trace and shots", "--shots shots"},
        {"the trace and a GIF", "--video v.gif"},
        {"the trace and an MP4", "--video v.mp4"},
        {"the trace and an MKV", "--video v.mkv"},
    };
    for (const auto& [what, arguments] : alongside) {
        Check({what, long_run, Piped(to_head + arguments, "head -c 100"), 141, closed, {}},
              "/bin/bash");
    }
}

TEST(FaultTable, OutOfMemoryIsOneLineAndExitOne) {
#ifdef VELKOR2_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under ulimit -v";
#else
    // Events without end, in less address space than they would take. The program's libraries
    // (FFmpeg's codecs among them) map some 250 MB before main runs.
    Check({"a replay larger than memory",
           "",
           "-c \"ulimit -v 400000; (printf 'velkor2-replay 1\\n'; yes '0 timer') | '" + PROGRAM +
               "' --headless --replay /dev/stdin --trace trace.jsonl\"",
           1,
           "velkor2: out of memory\n",
           {}},
          "/bin/sh");
    // The encoder's own allocations at the largest scale, some 400 MB, in room enough for the
    // same run without a video.
    Check({"a video larger than memory",
           H + "0 keydown 13\n300 close\n",
           "-c \"ulimit -v 500000; '" + PROGRAM +
               "' --headless --replay r.replay --video v.mp4 --video-scale 4\"",
           1,
           "velkor2: out of memory\n",
           {}},
          "/bin/sh");
#endif
}

TEST(FaultTable, AShotOnAFullFileSystemStopsTheRunAtOnce) {
    ScratchFolder scratch("full");
    const std::string full = scratch.path + "/full";
    ASSERT_EQ(mkdir(full.c_str(), 0755), 0);
    if (std::system(("mount -t tmpfs -o size=16k tmpfs '" + full + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here; the /dev/full case stands for it";
    {
        std::ofstream filler(full + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 8 && filler; ++i)
            filler << block << std::flush;
    }
    WriteText(scratch.path + "/r.replay", H + "0 shot\n100000 close\n");
    ProgramRun run =
        RunIn(scratch.path, PROGRAM, "--headless --replay r.replay --shots full --trace -");
    std::system(("umount '" + full + "'").c_str());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velkor2: cannot write full/shot-0001.png: No space left on device\n");
    // Standard output is written as it goes: the trace shows the run closing at the shot's
    // tick, not the replay's last.
    const std::string last = run.out.substr(run.out.rfind('{'));
    EXPECT_NE(last.find("\"t\":0,"), std::string::npos) << last;
    EXPECT_EQ(VisibleEntries(full), std::set<std::string>{});
}

// Far longer than a run takes to show a state or to end on a signal: only a hang reaches it.
constexpr std::chrono::seconds HANG(60);

// Waits, with a deadline, until the run shows a state; false when it never did.
bool WaitFor(const std::function<bool()>& state) {
    const WaitClock::time_point deadline = WaitClock::now() + HANG;
    while (!state()) {
        if (WaitClock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

pid_t StartIn(const std::string& folder, const std::vector<std::string>& arguments) {
    const pid_t run = fork();
    if (run == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        const int errors = open(".err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errors, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(PROGRAM.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(PROGRAM.c_str(), argv.data());
        _exit(127);
    }
    return run;
}

// -1 when it did not exit by itself: a run that outlives its stop signal is killed, and fails
// the test.
int ExitStatus(pid_t run) {
    int status = 0;
    const std::string hung = ReapWithin(run, HANG, "velkor2", &status);
    EXPECT_EQ(hung, "");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FaultTable, AStopSignalEndsAHeadlessRunWithOneLineAndNoTemporaryFile) {
    const std::pair<int, const char*> signals[] = {
        {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},
        {SIGTERM, "SIGTERM"}, {SIGUSR1, "SIGUSR1"},
    };
    for (const auto& [number, name] : signals) {
        ScratchFolder scratch("signal");
        WriteText(scratch.path + "/long.replay", H + "0 keydown 13\n0 shot\n100000000 close\n");
        const std::string shots = scratch.path + "/shots";
        ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
        // The GIF muxer holds a frame that only its trailer frees.
        const pid_t run =
            StartIn(scratch.path, {"--headless", "--replay", "long.replay", "--trace",
                                   "trace.jsonl", "--shots", "shots", "--video", "run.gif"});
        // The temporary files of the trace, the video and the shot show the run under way.
        ASSERT_TRUE(WaitFor([&] {
            return VisibleEntries(scratch.path).size() == 4 && VisibleEntries(shots).size() == 1;
        })) << name;
        kill(run, number);
        EXPECT_EQ(ExitStatus(run), 128 + number) << name;
        EXPECT_EQ(FileText(scratch.path + "/.err"),
                  std::string("velkor2: interrupted by ") + name + "\n");
        EXPECT_EQ(VisibleEntries(scratch.path), (std::set<std::string>{"long.replay", "shots"}))
            << name;
        EXPECT_EQ(VisibleEntries(shots), std::set<std::string>{}) << name;
    }
}

// Whether the process is blocked opening a FIFO that nobody reads.
bool OpeningFifo(pid_t run) {
    const std::string wchan = FileText("/proc/" + std::to_string(run) + "/wchan");
    const std::string syscall = FileText("/proc/" + std::to_string(run) + "/syscall");
    return wchan == "wait_for_partner" || syscall.starts_with("257 ");
}

TEST(FaultTable, TheFirstSignalEndsARunBlockedOpeningAFifo) {
    const std::pair<const char*, std::vector<std::string>> runs[] = {
        {"the trace", {"--headless", "--replay", "r.replay", "--trace", "fifo"}},
        {"the video", {"--headless", "--replay", "r.replay", "--video", "fifo.gif"}},
    };
    for (const auto& [what, arguments] : runs) {
        ScratchFolder scratch("fifo");
        WriteText(scratch.path + "/r.replay", H + "0 close\n");
        ASSERT_EQ(mkfifo((scratch.path + "/fifo").c_str(), 0644), 0);
        ASSERT_EQ(mkfifo((scratch.path + "/fifo.gif").c_str(), 0644), 0);
        const pid_t run = StartIn(scratch.path, arguments);
        ASSERT_TRUE(WaitFor([&] { return OpeningFifo(run); })) << what;
        kill(run, SIGINT);
        EXPECT_EQ(ExitStatus(run), 130) << what;
        EXPECT_EQ(FileText(scratch.path + "/.err"), "velkor2: interrupted by SIGINT\n") << what;
    }
}

}  // namespace
