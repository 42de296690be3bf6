#include "pacing/tick_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// A made-up steady clock: ten million counts a second, as Windows' performance counter often
// runs, read from an arbitrary start.
constexpr std::int64_t COUNTS = 10'000'000;
constexpr std::int64_t START = 987'654'321'000;

std::int64_t FrameTime(int refresh, std::int64_t frame) {
    return START + frame * COUNTS / refresh;
}

struct Pace {
    int refresh;  // frames a second: the host asks once a frame
    int speed;    // ticks a second
};

class RefreshAndSpeed : public testing::TestWithParam<Pace> {};

// Over two seconds of frames the game gets its ticks at the rate asked, however many frames
// carried them, and no frame carries more than its share.
TEST_P(RefreshAndSpeed, TicksFollowTheClockNotTheFrames) {
    const auto [refresh, speed] = GetParam();
    TickSchedule schedule(speed, COUNTS, START);
    int total = 0;
    int most_in_a_frame = 0;
    for (std::int64_t frame = 0; frame <= 2 * refresh; ++frame) {
        int due = schedule.TakeDue(FrameTime(refresh, frame));
        total += due;
        if (frame > 0) most_in_a_frame = std::max(most_in_a_frame, due);
    }
    // Tick 0 is due at the start, tick 2 * speed exactly at the last frame.
    EXPECT_EQ(total, 2 * speed + 1);
    EXPECT_EQ(most_in_a_frame, (speed + refresh - 1) / refresh);
}

// A second without frames releases one tick, not a second's worth; afterwards the ticks come
// at the rate asked again, counted from the end of the stall.
TEST_P(RefreshAndSpeed, StallOfOneSecondReleasesOneTick) {
    const auto [refresh, speed] = GetParam();
    TickSchedule schedule(speed, COUNTS, START);
    std::int64_t frame = 0;
    for (; frame <= refresh; ++frame)
        schedule.TakeDue(FrameTime(refresh, frame));
    const std::int64_t stall_end = FrameTime(refresh, frame - 1) + COUNTS;
    EXPECT_EQ(schedule.TakeDue(stall_end), 1);
    int after = 0;
    for (std::int64_t i = 1; i <= refresh; ++i)
        after += schedule.TakeDue(stall_end + i * COUNTS / refresh);
    EXPECT_EQ(after, speed);
}

INSTANTIATE_TEST_SUITE_P(Table, RefreshAndSpeed,
                         testing::Values(Pace{60, 30}, Pace{60, 60}, Pace{60, 240}, Pace{144, 30},
                                         Pace{144, 60}, Pace{144, 240}, Pace{30, 30}, Pace{30, 60},
                                         Pace{30, 240}),
                         [](const testing::TestParamInfo<Pace>& info) {
                             return std::to_string(info.param.refresh) + "Hz_" +
                                    std::to_string(info.param.speed) + "tps";
                         });

// A host that sleeps until NextDue gets one tick per wake, a period apart, and late frames
// shorter than a stall are caught up whole.
TEST(TickSchedule, WaitingHostAndShortLateness) {
    TickSchedule schedule(240, COUNTS, START);
    EXPECT_EQ(schedule.TakeDue(START), 1);
    EXPECT_EQ(schedule.NextDue(), START + COUNTS / 240);
    EXPECT_EQ(schedule.TakeDue(schedule.NextDue() - 1), 0);
    for (int tick = 1; tick <= 480; ++tick)
        ASSERT_EQ(schedule.TakeDue(schedule.NextDue()), 1) << "tick " << tick;
    EXPECT_EQ(schedule.NextDue(), START + 2 * COUNTS + COUNTS / 240);
    // 120 ms late: within the stall bound, all 29 ticks due by then come at once.
    const std::int64_t late = schedule.NextDue() + COUNTS * 120 / 1000;
    EXPECT_EQ(schedule.TakeDue(late), 29);
}

}  // namespace
