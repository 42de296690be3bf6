// The gamepads' keys, from SDL's virtual controllers: what the game hears as each button and
// the stick move, as pads come and go, and beside the keyboard.
#include "hosts/gtk/gamepads.h"

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/hosts/gtk/virtual_pad.h"

namespace {

constexpr int ENTER = 0x0D;
constexpr int LEFT = 0x25;
constexpr int UP = 0x26;
constexpr int RIGHT = 0x27;
constexpr int DOWN = 0x28;

class GamepadsTest : public testing::Test {
  protected:
    void SetUp() override { Plug(&pad_); }

    void Plug(VirtualPad* pad, bool with_mapping = true) {
        std::string error;
        ASSERT_TRUE(pad->Plug(&error, with_mapping)) << error;
    }

    // What the game heard since the last call: "down 38 up 38".
    std::string Heard() {
        pads_.Poll();
        std::string heard;
        for (const InputEvent& event : held_) {
            if (!heard.empty()) heard += ' ';
            heard += event.kind == InputKind::KeyDown ? "down " : "up ";
            heard += std::to_string(event.argument);
        }
        held_.clear();
        return heard;
    }

    static std::string Down(int code) { return "down " + std::to_string(code); }
    static std::string Up(int code) { return "up " + std::to_string(code); }
    // The same keys going up, in the same order.
    static std::string Released(std::string heard) {
        for (std::size_t at = heard.find("down"); at != std::string::npos; at = heard.find("down"))
            heard.replace(at, 4, "up");
        return heard;
    }

    std::deque<InputEvent> held_;
    KeyHolders keys_{[this](const InputEvent& event) {
        held_.push_back(event);
    }};
    bool taking_keys_ = true;
    std::vector<int> told_;  // the buttons told as they went down
    Gamepads pads_{&keys_, [this] { return taking_keys_; }, nullptr,
                   [this](int button) {
                       told_.push_back(button);
                   }};
    VirtualPad pad_;  // after the pads, so that it goes before SDL does
};

TEST_F(GamepadsTest, EachButtonHoldsItsKeyWhileHeld) {
    struct Case {
        SDL_GameControllerButton button;
        int code;  // 0: no key
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, RIGHT},
        {SDL_CONTROLLER_BUTTON_A, ENTER},
        {SDL_CONTROLLER_BUTTON_START, ENTER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 'X'},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 'Z'},
        {SDL_CONTROLLER_BUTTON_B, 0},
        {SDL_CONTROLLER_BUTTON_BACK, 0},
    };
    ASSERT_EQ(Heard(), "");
    for (const Case& row : cases) {
        pad_.SetButton(row.button, true);
        EXPECT_EQ(Heard(), row.code != 0 ? Down(row.code) : "") << "button " << row.button;
        EXPECT_EQ(Heard(), "") << "held, button " << row.button;
        pad_.SetButton(row.button, false);
        EXPECT_EQ(Heard(), row.code != 0 ? Up(row.code) : "") << "button " << row.button;
    }
}

TEST_F(GamepadsTest, TheStickSteersPastHalfItsDeflectionADiagonalHoldingTwo) {
    struct Case {
        int x;
        int y;
        std::string heard;
    };
    const Case cases[] = {
        {16383, 0, ""},
        {-16383, -16383, ""},
        {16384, 0, Down(RIGHT)},
        {-16384, 0, Down(LEFT)},
        {0, -32768, Down(UP)},
        {0, 32767, Down(DOWN)},
        {-30000, -30000, Down(LEFT) + " " + Down(UP)},
        {23170, 23170, Down(RIGHT) + " " + Down(DOWN)},
        {-20000, 10000, Down(LEFT)},
    };
    for (const Case& row : cases) {
        pad_.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, row.x);
        pad_.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, row.y);
        EXPECT_EQ(Heard(), row.heard) << row.x << ", " << row.y;
        pad_.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        pad_.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
        EXPECT_EQ(Heard(), Released(row.heard)) << row.x << ", " << row.y << " let go";
    }
    // Swung across in one move: the old direction goes up before the new one goes down.
    pad_.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    EXPECT_EQ(Heard(), Down(LEFT));
    pad_.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(Heard(), Up(LEFT) + " " + Down(RIGHT));
    // The other stick and the triggers steer nothing.
    pad_.SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    pad_.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    EXPECT_EQ(Heard(), "");
}

TEST_F(GamepadsTest, AKeyHeldTwiceOnThePadsGoesUpWhenTheLastLetsGo) {
    // The d-pad and the stick, A and Start, and two pads: each pair is one key.
    pad_.SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pad_.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    EXPECT_EQ(Heard(), Down(LEFT));
    pad_.SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    EXPECT_EQ(Heard(), "");
    pad_.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_EQ(Heard(), Up(LEFT));

    pad_.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    pad_.SetButton(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(Heard(), Down(ENTER));
    pad_.SetButton(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(Heard(), "");
    pad_.SetButton(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_EQ(Heard(), Up(ENTER));

    VirtualPad second;
    Plug(&second);
    pad_.SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    second.SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    EXPECT_EQ(Heard(), Down(UP));
    second.Unplug();
    EXPECT_EQ(Heard(), "");
    pad_.SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    EXPECT_EQ(Heard(), Up(UP));
}

TEST_F(GamepadsTest, APadPluggedInOrPulledOutTakesItsKeysAlong) {
    pad_.SetButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    pad_.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    EXPECT_EQ(Heard(), Down(DOWN) + " " + Down('X'));
    pad_.Unplug();
    EXPECT_EQ(Heard(), Up(DOWN) + " " + Up('X'));

    // Plugged in with the stick already pushed, and then in again.
    VirtualPad again;
    Plug(&again);
    again.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(Heard(), Down(RIGHT));
    again.Unplug();
    EXPECT_EQ(Heard(), Up(RIGHT));
    Plug(&again);
    again.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(Heard(), Down(ENTER));
}

TEST_F(GamepadsTest, AJoystickSdlCannotMapIsNoGamepad) {
    pad_.Unplug();
    ASSERT_EQ(Heard(), "");
    VirtualPad joystick;
    Plug(&joystick, false);
    for (int button = 0; button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT; ++button)
        joystick.SetButton(static_cast<SDL_GameControllerButton>(button), true);
    joystick.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(Heard(), "");
}

TEST_F(GamepadsTest, APressAndReleaseBetweenTwoPollsAreBothHeard) {
    ASSERT_EQ(Heard(), "");
    pad_.SetButton(SDL_CONTROLLER_BUTTON_START, true);
    SDL_PumpEvents();
    pad_.SetButton(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_EQ(Heard(), Down(ENTER) + " " + Up(ENTER));
}

TEST_F(GamepadsTest, AKeyHeldOnTheKeyboardAndAPadGoesUpWhenBothLetGo) {
    // Keyboard first, its repeats heard, then the pad: released in either order.
    keys_.Press(KeySource::Keyboard, UP);
    keys_.Press(KeySource::Keyboard, UP);
    pad_.SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    EXPECT_EQ(Heard(), Down(UP) + " " + Down(UP));
    keys_.Press(KeySource::Keyboard, UP);  // a repeat while the pad holds it too
    keys_.Release(KeySource::Keyboard, UP);
    EXPECT_EQ(Heard(), "");
    pad_.SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    EXPECT_EQ(Heard(), Up(UP));

    pad_.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    EXPECT_EQ(Heard(), Down(LEFT));
    keys_.Press(KeySource::Keyboard, LEFT);
    pad_.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_EQ(Heard(), "");
    keys_.Release(KeySource::Keyboard, LEFT);
    EXPECT_EQ(Heard(), Up(LEFT));
    // A pad pulled out leaves a key the keyboard holds held.
    keys_.Press(KeySource::Keyboard, ENTER);
    pad_.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(Heard(), Down(ENTER));
    pad_.Unplug();
    EXPECT_EQ(Heard(), "");
    keys_.Release(KeySource::Keyboard, ENTER);
    EXPECT_EQ(Heard(), Up(ENTER));
}

TEST_F(GamepadsTest, WhileTheGameTakesNoKeysThePadsLetGoAndPressAgainAfter) {
    pad_.SetButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(Heard(), Down(RIGHT));
    // As the window does when it loses the focus: the keys go at once, and stay up.
    keys_.ReleaseAll(KeySource::Gamepad);
    taking_keys_ = false;
    EXPECT_EQ(Heard(), Up(RIGHT));
    pad_.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(Heard(), "");
    taking_keys_ = true;
    EXPECT_EQ(Heard(), Down(RIGHT) + " " + Down(ENTER));
    // Not taking keys, with no word from the window first.
    taking_keys_ = false;
    EXPECT_EQ(Heard(), Up(RIGHT) + " " + Up(ENTER));
}

// For the options screen, which binds the next button pressed while the game is paused.
TEST_F(GamepadsTest, EachButtonGoingDownIsToldWhetherOrNotTheGameTakesKeys) {
    ASSERT_EQ(Heard(), "");
    taking_keys_ = false;
    pad_.SetButton(SDL_CONTROLLER_BUTTON_B, true);
    SDL_PumpEvents();
    pad_.SetButton(SDL_CONTROLLER_BUTTON_B, false);
    pad_.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(Heard(), "");
    taking_keys_ = true;
    pad_.SetButton(SDL_CONTROLLER_BUTTON_A, false);
    pad_.SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    EXPECT_EQ(Heard(), Down(UP));
    EXPECT_EQ(told_, (std::vector<int>{SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_A,
                                       SDL_CONTROLLER_BUTTON_DPAD_UP}));
}

}  // namespace
