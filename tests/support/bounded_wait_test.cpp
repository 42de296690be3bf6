// A wait on a child ends when the child does or at its deadline: a hung child is killed and
// reaped, the line says which and how long, and what a group leader started ends with it.
#include "tests/support/bounded_wait.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

namespace {

// `sh -c SCRIPT` in a group of its own, SIGTERM ignored when asked, its standard output on
// `out` when given.
pid_t StartShell(const std::string& script, bool ignores_term, int out = -1) {
    // Set before the fork: the child ignores the signal from its first instruction on.
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    if (ignores_term) sigaction(SIGTERM, &ignore, &before);
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        if (out >= 0) dup2(out, STDOUT_FILENO);
        execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (ignores_term) sigaction(SIGTERM, &before, nullptr);
    setpgid(child, child);
    return child;
}

struct Wait {
    const char* name;
    const char* script;
    bool ignores_term;
    int signal;        // 0: waited for without one
    int within;        // seconds
    const char* said;  // "": ended in time
    int exit_code;     // -1: ended by `ended_by`
    int ended_by;
};

class BoundedWaitTest : public testing::TestWithParam<Wait> {};

TEST_P(BoundedWaitTest, EndsWithTheChildOrKillsItAtTheDeadline) {
    const Wait& wait = GetParam();
    const pid_t child = StartShell(wait.script, wait.ignores_term);
    int status = 0;
    const std::string line =
        wait.signal == 0
            ? ReapWithin(child, std::chrono::seconds(wait.within), "the child", &status)
            : EndWithin(child, wait.signal, std::chrono::seconds(wait.within), "the child",
                        &status);
    if (*wait.said == '\0')
        EXPECT_EQ(line, "");
    else
        EXPECT_EQ(line, "the child (process " + std::to_string(child) + "): " + wait.said);
    if (wait.exit_code >= 0) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), wait.exit_code);
    } else {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), wait.ended_by);
    }
    // Reaped: no child of ours is left.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

// The row's deadline is only reached by the rows that hang, at one second.
INSTANTIATE_TEST_SUITE_P(
    Waits, BoundedWaitTest,
    testing::Values(Wait{"ExitsByItself", "exit 3", false, 0, 60, "", 3, 0},
                    Wait{"HangsAndIsKilled", "exec sleep 300", false, 0, 1,
                         "still running 1 s, killed", -1, SIGKILL},
                    Wait{"EndsOnTheSignal", "exec sleep 300", false, SIGTERM, 60, "", -1, SIGTERM},
                    Wait{"IgnoresTheSignalAndIsKilled", "exec sleep 300", true, SIGTERM, 1,
                         "still running 1 s after SIGTERM, killed", -1, SIGKILL}),
    [](const testing::TestParamInfo<Wait>& info) { return std::string(info.param.name); });

// Gone, or left for the reaper above us to reap.
bool Gone(pid_t process) {
    std::string state;
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::getline(stat, state);
    return state.empty() || state.substr(state.rfind(')') + 2, 1) == "Z";
}

TEST(BoundedWaitGroupTest, WhatTheGroupLeaderStartedEndsWithIt) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    // The grandchild outlives the leader's SIGTERM: only the group's SIGKILL ends it.
    const pid_t leader =
        StartShell("sh -c 'trap \"\" TERM; echo $$; exec sleep 300' & wait", false, pipe_ends[1]);
    close(pipe_ends[1]);
    std::string written;
    ASSERT_TRUE(ReadBy(pipe_ends[0], &written, WaitClock::now() + std::chrono::seconds(60), '\n'));
    close(pipe_ends[0]);
    const pid_t grandchild = std::stoi(written);
    EXPECT_EQ(EndWithin(leader, SIGTERM, std::chrono::seconds(60), "the leader"), "");
    const WaitClock::time_point deadline = WaitClock::now() + std::chrono::seconds(60);
    while (!Gone(grandchild) && WaitClock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Gone(grandchild));
}

}  // namespace
