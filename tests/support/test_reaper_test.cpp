// The reaper ends what a test started, a daemon in a session of its own included, whether the
// test exits or is killed as CTest kills it on a timeout.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/scratch_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// The reaper around `sh -c SCRIPT`, its standard error in `folder`/err.
pid_t StartReaper(const std::string& folder, const std::vector<std::string>& options,
                  const std::string& script) {
    const pid_t reaper = fork();
    if (reaper == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int err = open("err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        std::vector<std::string> words{VELKOR2_TEST_REAPER};
        words.insert(words.end(), options.begin(), options.end());
        words.insert(words.end(), {"sh", "-c", script});
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return reaper;
}

// The process id the script wrote to `path`, waiting for it; 0 when none came.
pid_t WrittenPid(const std::string& path) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    for (; Clock::now() < deadline; std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
        const std::string text = FileText(path);
        if (!text.empty() && text.back() == '\n') return std::stoi(text);
    }
    return 0;
}

bool Running(pid_t process) {
    return kill(process, 0) == 0 || errno != ESRCH;
}

// Whether the process ended within a deadline that only a hang reaches.
bool Ends(pid_t process) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (Running(process) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !Running(process);
}

int ExitStatus(pid_t process) {
    int status = 0;
    waitpid(process, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A server that leaves the test's session and outlives the script, as a daemon does.
const std::string DAEMON = "setsid sleep 300 & echo $! >daemon; ";

struct Ending {
    const char* name;
    std::vector<std::string> options;
    std::string script;
    bool killed;  // the reaper itself gets SIGKILL, as from CTest's timeout
    int status;
    const char* said;  // part of the reaper's standard error
};

class TestReaperTest : public testing::TestWithParam<Ending> {};

TEST_P(TestReaperTest, EndsWhatTheTestStarted) {
    const Ending& ending = GetParam();
    const ScratchFolder scratch("reaper");
    const pid_t reaper = StartReaper(scratch.path, ending.options, ending.script);
    const pid_t daemon = WrittenPid(scratch.path + "/daemon");
    ASSERT_GT(daemon, 0) << FileText(scratch.path + "/err");
    if (ending.killed) {
        ASSERT_TRUE(Running(daemon));
        kill(reaper, SIGKILL);
    }
    EXPECT_EQ(ExitStatus(reaper), ending.status);
    EXPECT_TRUE(Ends(daemon));
    if (!Running(daemon)) {
        EXPECT_NE(FileText(scratch.path + "/err").find(ending.said), std::string::npos)
            << FileText(scratch.path + "/err");
    } else {
        kill(daemon, SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TestReaperTest,
    testing::Values(
        Ending{"TestExits", {}, DAEMON + "exit 3", false, 3, "left running"},
        Ending{"TestIsKilled", {}, DAEMON + "exec sleep 300", true, 128 + SIGKILL, ""},
        Ending{"NoneLeftFailsOnWhatIsLeft", {"--none-left"}, DAEMON, false, 1, "left running"}),
    [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
