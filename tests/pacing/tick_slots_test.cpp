#include "pacing/tick_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace {

// Milliseconds, 50 ticks a second: slots of 20 ms. With a hold of half a slot (the floor, and the
// slot less the lead when wake-ups are on time) the ticks with no input go at 0, 20, 40, ... and
// slot k opens at 20k - 10.
constexpr std::int64_t COUNTS = 1000;
constexpr int SPEED = 50;
constexpr int HOLD_PERCENT = 50;
constexpr int LEAD_MICROSECONDS = 10000;

struct Case {
    std::string name;
    std::vector<std::int64_t> keys;   // when input arrives
    std::int64_t busy_until;          // after the first tick, the loop is held until then (0: not)
    std::vector<std::int64_t> ticks;  // when the first ticks go
    int lead_microseconds = LEAD_MICROSECONDS;
};

// A host as the window's: it sleeps until the wake time or the next key, whichever is first,
// and a key waits until a tick takes it.
std::vector<std::int64_t> TickTimes(const Case& row) {
    TickSlots slots(SPEED, COUNTS, 0, HOLD_PERCENT, row.lead_microseconds);
    std::vector<std::int64_t> ticks;
    std::size_t next_key = 0;  // the first key no tick has taken
    std::int64_t now = 0;
    while (ticks.size() < row.ticks.size()) {
        const bool waiting = next_key < row.keys.size() && row.keys[next_key] <= now;
        if (slots.Open(now, waiting)) {
            slots.TakeTick();
            ticks.push_back(now);
            while (next_key < row.keys.size() && row.keys[next_key] <= now)
                ++next_key;
            if (ticks.size() == 1 && row.busy_until > now) now = row.busy_until;
            continue;
        }
        std::int64_t wake = slots.WakeTime(waiting);
        if (!waiting && next_key < row.keys.size() && row.keys[next_key] < wake)
            wake = row.keys[next_key];
        if (wake <= now) {
            ADD_FAILURE() << "nothing to wait for at " << now;
            break;
        }
        now = wake;
    }
    return ticks;
}

class TickSlotsTable : public testing::TestWithParam<Case> {};

TEST_P(TickSlotsTable, TicksGoWhereTheRuleSays) {
    EXPECT_EQ(TickTimes(GetParam()), GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, TickSlotsTable,
    testing::Values(
        Case{"no input: each tick a hold into its slot", {}, 0, {0, 20, 40, 60}},
        Case{"a key early in an open slot: its tick at once", {13}, 0, {0, 13, 40, 60}},
        Case{"a key at the slot's opening", {30}, 0, {0, 20, 30, 60}},
        Case{"a key before its slot opens: the tick at the opening", {4}, 0, {0, 10, 40}},
        Case{"a key after its slot's tick waits for the next slot", {25}, 0, {0, 20, 30, 60}},
        Case{"keys in one slot: one tick, the later keys in the next slot",
             {11, 12, 14},
             0,
             {0, 11, 30, 60}},
        Case{"keys in every slot: one tick a slot, each at its opening",
             {10, 31, 52, 73},
             0,
             {0, 10, 31, 52, 73, 100}},
        Case{"a late loop catches up the ticks due, then keeps the schedule",
             {},
             75,
             {0, 75, 75, 75, 80, 100}},
        Case{"a stall: one tick, then the schedule from there", {}, 500, {0, 500, 520, 540}},
        Case{"a key ends a stall: its tick at once, the next a slot on",
             {500},
             500,
             {0, 500, 530, 550}},
        Case{"a lead wider than the slot less the floor: the floor's hold",
             {25},
             0,
             {0, 20, 30, 60},
             15000},
        Case{"a narrow lead: a long hold, so a key late in the slot goes in the next at once",
             {25},
             0,
             {0, 20, 25, 60},
             2000},
        Case{"a long tick is no late wake-up: the long hold stays",
             {},
             75,
             {0, 75, 75, 75, 80, 100},
             2000}),
    [](const testing::TestParamInfo<Case>& info) { return CaseName(info.param.name); });

// Keys at every phase of the slots for two seconds: the rate is the speed, each tick stays in
// its own slot, and the interval between two ticks is a slot give or take the hold.
TEST(TickSlots, KeysAtEveryPhaseKeepTheRate) {
    Case row{"", {}, 0, {}};
    for (std::int64_t key = 3; key < 2000; key += 7)
        row.keys.push_back(key);
    row.ticks.resize(2 * SPEED + 1);
    const std::vector<std::int64_t> ticks = TickTimes(row);
    ASSERT_EQ(ticks.size(), 2u * SPEED + 1);
    EXPECT_LE(ticks.back(), 2000);
    for (std::size_t k = 1; k < ticks.size(); ++k) {
        const std::int64_t slot_opens = 20 * static_cast<std::int64_t>(k) - 10;
        EXPECT_GE(ticks[k], slot_opens) << "tick " << k;
        EXPECT_LT(ticks[k], slot_opens + 20) << "tick " << k;
        EXPECT_GE(ticks[k] - ticks[k - 1], 10) << "tick " << k;
        EXPECT_LE(ticks[k] - ticks[k - 1], 30) << "tick " << k;
    }
}

// How far into its slot the next tick waits with no input.
std::int64_t Hold(const TickSlots& slots) {
    return slots.WakeTime(false) - slots.WakeTime(true);
}

// `count` ticks with no input, the host waking `late` after the time it asked for.
void RunTicks(TickSlots& slots, int count, std::int64_t late, std::int64_t& now) {
    for (int tick = 0; tick < count; ++tick) {
        now = std::max(now, slots.WakeTime(false) + late);
        ASSERT_TRUE(slots.Open(now, false)) << "tick " << tick;
        slots.TakeTick();
    }
}

// Microseconds, slots of 20 ms, a lead of 2 ms: late wake-ups widen the lead by twice their
// lateness, and it fades back within seconds; however late, the hold keeps the floor.
TEST(TickSlots, LateWakeUpsWidenTheLeadAndItFadesBack) {
    constexpr std::int64_t MICROSECONDS = 1000000;
    TickSlots slots(SPEED, MICROSECONDS, 0, HOLD_PERCENT, 2000);
    std::int64_t now = 0;
    RunTicks(slots, 1, 0, now);
    EXPECT_EQ(Hold(slots), 18000) << "on time: the slot less the lead";
    RunTicks(slots, SPEED, 3000, now);
    EXPECT_EQ(Hold(slots), 12000) << "3 ms late: the lead widened by 6 ms";
    RunTicks(slots, 1, 0, now);
    EXPECT_GT(Hold(slots), 12000) << "on time again: the lead fades";
    EXPECT_LT(Hold(slots), 17000) << "on time again: the lead fades, not drops";
    RunTicks(slots, 3 * SPEED, 0, now);
    EXPECT_GE(Hold(slots), 17000) << "three seconds on: nearly the long hold again";
    RunTicks(slots, SPEED, 8000, now);
    EXPECT_EQ(Hold(slots), 10000) << "8 ms late: the floor";
}

}  // namespace
