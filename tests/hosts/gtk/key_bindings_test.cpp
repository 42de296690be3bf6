// The player's keys from the settings: what each key becomes for the game, and the faults
// that leave every key as it was.
#include "hosts/gtk/key_bindings.h"

#include <gtest/gtest.h>

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

TEST(KeyBindings, TranslatesBoundKeysAndLeavesTheOthers) {
    KeyBindings bindings;
    std::string error;
    ASSERT_TRUE(bindings.Bind(
        {{"up", "w"}, {"left", "a"}, {"start", "space pad:y"}, {"x", "KP_8 pad:b"}}, &error))
        << error;
    EXPECT_EQ(bindings.Translate('W'), 0x26);
    EXPECT_EQ(bindings.Translate('A'), 0x25);
    EXPECT_EQ(bindings.Translate(0x20), 0x0D);
    EXPECT_EQ(bindings.Translate(0x68), 'X');
    // The keys of old still play, and an unbound key is itself.
    EXPECT_EQ(bindings.Translate(0x26), 0x26);
    EXPECT_EQ(bindings.Translate('Q'), 'Q');
    // A pad's buttons by SDL's numbers: B is 1, Y 3; A (0) keeps what it plays.
    EXPECT_EQ(bindings.PadButton(1, 0), 'X');
    EXPECT_EQ(bindings.PadButton(3, 0), 0x0D);
    EXPECT_EQ(bindings.PadButton(0, 0x0D), 0x0D);
}

struct BadBinding {
    const char* name;
    Keys keys;
    const char* error;
};

class KeyBindingsFaultTest : public testing::TestWithParam<BadBinding> {};

TEST_P(KeyBindingsFaultTest, SaysWhyAndBindsNothing) {
    KeyBindings bindings;
    std::string error;
    ASSERT_TRUE(bindings.Bind({{"up", "w"}}, &error)) << error;
    EXPECT_FALSE(bindings.Bind(GetParam().keys, &error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(bindings.Translate('W'), 0x26) << "a bad [keys] changed the bindings";
    EXPECT_EQ(bindings.Translate('S'), 'S');
    EXPECT_EQ(bindings.PadButton(1, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, KeyBindingsFaultTest,
    testing::Values(
        BadBinding{"unknown_game_key",
                   {{"down", "s"}, {"jump", "j"}},
                   "[keys] has no game key 'jump' (up, down, left, right, start, x, z)"},
        BadBinding{"unknown_key_name", {{"down", "nokey"}}, "[keys] down: no key named 'nokey'"},
        BadBinding{
            "one_key_for_two", {{"down", "s"}, {"z", "s"}}, "[keys] s is bound to both down and z"},
        BadBinding{"unknown_pad_button",
                   {{"x", "pad:b"}, {"z", "q pad:trigger"}},
                   "[keys] z: no pad button 'trigger' (a, b, x, y, back, guide, start, "
                   "leftstick, rightstick, leftshoulder, rightshoulder, dpup, dpdown, dpleft, "
                   "dpright)"},
        BadBinding{"one_pad_button_for_two",
                   {{"x", "pad:b"}, {"z", "pad:b"}},
                   "[keys] pad:b is bound to both x and z"}),
    [](const testing::TestParamInfo<BadBinding>& info) { return std::string(info.param.name); });

}  // namespace
