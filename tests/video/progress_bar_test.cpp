// The progress bar draws on a terminal and stays silent anywhere else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "video/progress_bar.h"

namespace {

// Collects what a descriptor holds until a read returns nothing or fails. The tests point a
// progress bar at a pseudo-terminal or a pipe, then drain the other end to see what was drawn.
std::string Drain(int descriptor) {
    std::string text;
    char buffer[512];
    ssize_t got;
    while ((got = read(descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, got);
    return text;
}

TEST(ProgressBarTest, DrawsTicksAndTimeLeftOnATerminalAndClearsAtTheEnd) {
    int terminal = -1, side = -1;
    ASSERT_EQ(openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
    // The other side is still open when Drain runs, so a blocking read would wait forever once the
    // text is consumed.
    fcntl(terminal, F_SETFL, O_NONBLOCK);
    std::FILE* stream = fdopen(side, "w");
    ProgressBar bar(stream, 3000);
    bar.Update(750);
    bar.End();
    std::string shown = Drain(terminal);
    // 750 of 3000 is a quarter of 30 cells, 7.5, drawn as 7 filled and 23 empty.
    EXPECT_NE(shown.find("\r[#######-----------------------] 750/3000 ticks, "), std::string::npos)
        << shown;
    EXPECT_NE(shown.find(" s left"), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with("\r\033[K")) << shown;
    std::fclose(stream);
    close(terminal);
}

TEST(ProgressBarTest, SaysNothingToAPipe) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    fcntl(pipe_ends[0], F_SETFL, O_NONBLOCK);
    std::FILE* stream = fdopen(pipe_ends[1], "w");
    ProgressBar bar(stream, 3000);
    bar.Update(750);
    bar.End();
    // Closing flushes the stream, so text still buffered would reach the pipe before the check.
    std::fclose(stream);
    EXPECT_EQ(Drain(pipe_ends[0]), "");
    close(pipe_ends[0]);
}

}  // namespace
