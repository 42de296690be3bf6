// The options screen's keys: what each sequence makes of the settings it is handed back.
#include "hosts/gtk/options_screen.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace {

// A button of 0 or more makes the step a pad press, and the three key fields then go unread. The
// default of -1 lets a key be written with three values.
struct Press {
    unsigned keyval;
    int code;  // what the game would hear; 0 for the window's own keys
    const char* name;
    int button = -1;  // a pad's button instead, by SDL's number
};

constexpr Press UP{GDK_KEY_Up, 0x26, "Up"};
constexpr Press DOWN{GDK_KEY_Down, 0x28, "Down"};
constexpr Press LEFT{GDK_KEY_Left, 0x25, "Left"};
constexpr Press RIGHT{GDK_KEY_Right, 0x27, "Right"};
constexpr Press ENTER{GDK_KEY_Return, 0x0D, "Return"};
constexpr Press ESCAPE{GDK_KEY_Escape, 0x1B, "Escape"};
constexpr Press DELETE{GDK_KEY_Delete, 0x2E, "Delete"};
constexpr Press F2{GDK_KEY_F2, 0, "F2"};
constexpr Press W{GDK_KEY_w, 'W', "w"};
constexpr Press P{GDK_KEY_p, 0, "p"};
// Button 0 is a real button, so the test below asks for >= 0 and not > 0.
constexpr Press PAD_A{0, 0, nullptr, 0};
constexpr Press PAD_B{0, 0, nullptr, 1};
constexpr Press PAD_PADDLE{0, 0, nullptr, 16};  // beyond what [keys] can name
// From the first row down to up's.
const std::vector<Press> TO_UP(OptionsScreen::RowNamed("Key: up"), DOWN);

using Keys = std::vector<std::pair<std::string, std::string>>;

struct OptionsCase {
    const char* what;
    HostSettings before;
    std::vector<Press> presses;
    HostSettings after;
    bool open;
};

// Sets the five fields these cases compare; whatever else HostSettings has keeps its defaults. The
// order of the keys counts, since they are compared as a vector.
HostSettings Settings(int speed, int scale, bool fullscreen, const char* language, Keys keys) {
    HostSettings settings;
    settings.speed = speed;
    settings.scale = scale;
    settings.fullscreen = fullscreen;
    settings.language = language;
    settings.keys = std::move(keys);
    return settings;
}

// Takes the first list by value and appends to that copy, so the shared TO_UP is unchanged for the
// next case. Then(TO_UP, {ENTER, W}) walks down to up's row, starts binding and presses w.
std::vector<Press> Then(std::vector<Press> first, const std::vector<Press>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

class OptionsScreenTest : public testing::TestWithParam<OptionsCase> {};

TEST_P(OptionsScreenTest, KeysChangeTheSettings) {
    const OptionsCase& row = GetParam();
    // Starts as the opening settings, so a case in which the screen reports nothing is compared
    // with what it was opened with. Declared before the screen, whose callback writes to it by
    // reference.
    HostSettings heard = row.before;
    OptionsScreen screen([&](const HostSettings& chosen) {
        heard = chosen;
        // What the callback returns is handed back to the screen; returning the choice unchanged
        // plays a host that accepted it.
        return chosen;
    });
    screen.Open(row.before);
    for (const Press& press : row.presses) {
        if (press.button >= 0)
            screen.PressButton(press.button);
        else
            screen.Press(press.keyval, press.code, press.name);
    }
    EXPECT_EQ(heard.speed, row.after.speed);
    EXPECT_EQ(heard.scale, row.after.scale);
    EXPECT_EQ(heard.fullscreen, row.after.fullscreen);
    EXPECT_EQ(heard.language, row.after.language);
    EXPECT_EQ(heard.keys, row.after.keys);
    EXPECT_EQ(screen.IsOpen(), row.open);
}

const HostSettings PLAIN = Settings(60, 1, false, "ja", {});

// Three lefts from speed 60 go to 45, to 30, then round to 240. Binding takes the key or button
// from the game key that had it: giving pad:b to up turns down's "s pad:b" into "s" and adds up at
// the end, while an entry left with nothing, like down's lone "w", goes from the list. The test
// names are made from the descriptions, and gtest needs them unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Sequences, OptionsScreenTest,
    testing::Values(
        OptionsCase{"speed down past the slowest wraps to the fastest",
                    PLAIN,
                    {LEFT, LEFT, LEFT},
                    Settings(240, 1, false, "ja", {}),
                    true},
        OptionsCase{"a speed not offered steps to the first",
                    Settings(75, 1, false, "ja", {}),
                    {RIGHT},
                    Settings(30, 1, false, "ja", {}),
                    true},
        OptionsCase{"scale up from the largest wraps to 1",
                    Settings(60, 8, false, "ja", {}),
                    {DOWN, RIGHT},
                    PLAIN,
                    true},
        OptionsCase{"fullscreen and the language toggle",
                    PLAIN,
                    {DOWN, DOWN, RIGHT, DOWN, LEFT},
                    Settings(60, 1, true, "en", {}),
                    true},
        OptionsCase{"down past the last row is the first again", PLAIN,
                    Then(std::vector<Press>(OptionsScreen::Rows(), DOWN), {RIGHT}),
                    Settings(90, 1, false, "ja", {}), true},
        OptionsCase{"up from the first row and back",
                    PLAIN,
                    {UP, DOWN, RIGHT},
                    Settings(90, 1, false, "ja", {}),
                    true},
        OptionsCase{"up from the first row wraps to the records, the ghost, then Z",
                    PLAIN,
                    {UP, UP, UP, ENTER, W},
                    Settings(60, 1, false, "ja", {{"z", "w"}}),
                    true},
        OptionsCase{"the records row leaves for the records screen", PLAIN,
                    Then(std::vector<Press>(OptionsScreen::RowNamed("Records"), DOWN), {ENTER}),
                    PLAIN, false},
        OptionsCase{"Enter then a key binds it", PLAIN, Then(TO_UP, {ENTER, W}),
                    Settings(60, 1, false, "ja", {{"up", "w"}}), true},
        OptionsCase{"a key moves from the game key it played",
                    Settings(60, 1, false, "ja", {{"down", "w"}}), Then(TO_UP, {ENTER, W}),
                    Settings(60, 1, false, "ja", {{"up", "w"}}), true},
        OptionsCase{"a new key replaces the old one and keeps the pad's buttons",
                    Settings(60, 1, false, "ja", {{"up", "a pad:dpup"}}), Then(TO_UP, {ENTER, W}),
                    Settings(60, 1, false, "ja", {{"up", "w pad:dpup"}}), true},
        OptionsCase{"Enter then a pad button binds it", PLAIN, Then(TO_UP, {ENTER, PAD_B}),
                    Settings(60, 1, false, "ja", {{"up", "pad:b"}}), true},
        OptionsCase{"a pad button replaces the buttons and keeps the keys",
                    Settings(60, 1, false, "ja", {{"up", "w pad:dpup pad:y"}}),
                    Then(TO_UP, {ENTER, PAD_B}), Settings(60, 1, false, "ja", {{"up", "w pad:b"}}),
                    true},
        OptionsCase{
            "a pad button moves from the game key it played",
            Settings(60, 1, false, "ja", {{"start", "pad:a"}, {"down", "s pad:b"}}),
            Then(TO_UP, {ENTER, PAD_B}),
            Settings(60, 1, false, "ja", {{"start", "pad:a"}, {"down", "s"}, {"up", "pad:b"}}),
            true},
        OptionsCase{"a pad button binds nothing while no row waits", PLAIN,
                    Then(TO_UP, {PAD_A, ENTER, ESCAPE, PAD_B}), PLAIN, true},
        OptionsCase{"the key pressed first binds, not the button after", PLAIN,
                    Then(TO_UP, {ENTER, W, PAD_B}), Settings(60, 1, false, "ja", {{"up", "w"}}),
                    true},
        OptionsCase{"a button that has no name is not bound", PLAIN,
                    Then(TO_UP, {ENTER, PAD_PADDLE, PAD_B}), PLAIN, true},
        OptionsCase{"the window's own key is not bound", PLAIN, Then(TO_UP, {ENTER, P}), PLAIN,
                    true},
        OptionsCase{"Escape while binding binds nothing and stays", PLAIN,
                    Then(TO_UP, {ENTER, ESCAPE, W}), PLAIN, true},
        OptionsCase{"Delete unbinds", Settings(60, 1, false, "ja", {{"up", "w"}}),
                    Then(TO_UP, {DELETE}), PLAIN, true},
        OptionsCase{"Delete keeps the pad's buttons",
                    Settings(60, 1, false, "ja", {{"up", "w pad:dpup"}}), Then(TO_UP, {DELETE}),
                    Settings(60, 1, false, "ja", {{"up", "pad:dpup"}}), true},
        OptionsCase{"Escape closes", PLAIN, {ESCAPE}, PLAIN, false},
        OptionsCase{"F2 closes", PLAIN, {RIGHT, F2}, Settings(90, 1, false, "ja", {}), false}),
    [](const testing::TestParamInfo<OptionsCase>& info) { return CaseName(info.param.what); });

// Where the screen drew its rows is where a click finds them.
TEST(OptionsScreenClicks, ChooseAndStepTheRowUnderThePointer) {
    // The same top and height are passed to Draw below; the pointer positions worked out here fit
    // only that rectangle.
    constexpr double TOP = 30;
    constexpr double HEIGHT = 660;
    // The rows and eight lines around them.
    const double line = HEIGHT / (OptionsScreen::Rows() + 8);
    // The middle of a row, half a line from either edge. Three of the eight extra lines stand
    // above the first row, so row 0 is centred at TOP + 3.5 lines and five lines remain below the
    // last.
    const auto row_y = [&](std::size_t row) {
        return TOP + line * (static_cast<double>(row) + 3) + line / 2;
    };
    // Rows are looked up by their English label, so these clicks still land when a row is added or
    // moved.
    const auto named_y = [&](const char* english) {
        return row_y(OptionsScreen::RowNamed(english));
    };
    HostSettings heard = PLAIN;
    OptionsScreen screen([&](const HostSettings& chosen) {
        heard = chosen;
        return chosen;
    });
    screen.Open(PLAIN);
    screen.Click(named_y("Fullscreen"), true);
    EXPECT_FALSE(heard.fullscreen) << "a click before the screen was drawn";

    // Only the layout matters; the pixels are dropped unseen. The drawn area ends at 4 + 592
    // across and 30 + 660 down, inside the 600 by 720 surface. Context and surface are gone before
    // the next click, which must still find its row.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 720);
    cairo_t* cairo = cairo_create(surface);
    screen.Draw(cairo, 4, TOP, 592, HEIGHT);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);

    screen.Click(named_y("Fullscreen"), true);
    EXPECT_TRUE(heard.fullscreen);
    // False steps the row back, as Left does: from 60 to 45.
    screen.Click(named_y("Speed (ticks a second)"), false);
    EXPECT_EQ(heard.speed, 45);
    screen.Click(TOP + line, true);                    // the title
    screen.Click(row_y(OptionsScreen::Rows()), true);  // below the last row
    // On a key row the click does what Enter does: the row waits, and the next key pressed is
    // bound.
    screen.Click(named_y("Key: up"), true);
    screen.Press(W.keyval, W.code, W.name);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(heard.keys, (Keys{{"up", "w"}}));
    // Still as they were before the clicks on the title and below the last row, so neither of
    // those changed them.
    EXPECT_EQ(heard.speed, 45);
    EXPECT_TRUE(heard.fullscreen);
    screen.Click(named_y("Records"), true);
    EXPECT_FALSE(screen.IsOpen());
    // A closed screen alone would not show that the records were asked for, since Escape closes it
    // too.
    EXPECT_TRUE(screen.TakeRecordsAsked());
}

}  // namespace
