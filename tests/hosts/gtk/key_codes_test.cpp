/*
 * Checks how the GTK host reads keys: VirtualKeyCode, which makes one code of two GDK keyvals, and
 * IsMenuKey, which picks the keys left to the menu. The codes are tested by a table that a single
 * loop walks, the menu keys by direct calls. Neither test needs a window or a display, since both
 * functions are given plain numbers.
 */
#include "hosts/gtk/key_codes.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* what;
    // The keyval with the modifiers applied, next to the key's plain one. Shift+1 arrives as
    // exclam over 1 and must give 0x31, so there the base decides; keypad 4 with Num Lock arrives
    // as KP_4 over KP_Left and must give 0x64, not 0x25.
    unsigned event_keyval;
    unsigned base_keyval;
    int code;
};

// The base keyval of a keypad key is its Num-Lock-off keyval, which must not win over the event.
constexpr KeyCase kCases[] = {
    {"keypad 0, Num Lock on", GDK_KEY_KP_0, GDK_KEY_KP_Insert, 0x60},
    {"keypad 4, Num Lock on", GDK_KEY_KP_4, GDK_KEY_KP_Left, 0x64},
    {"keypad 5, Num Lock on", GDK_KEY_KP_5, GDK_KEY_KP_Begin, 0x65},
    {"keypad 9, Num Lock on", GDK_KEY_KP_9, GDK_KEY_KP_Page_Up, 0x69},
    {"keypad 4, Num Lock off", GDK_KEY_KP_Left, GDK_KEY_KP_Left, 0x25},
    {"keypad 8, Num Lock off", GDK_KEY_KP_Up, GDK_KEY_KP_Up, 0x26},
    {"keypad 6, Num Lock off", GDK_KEY_KP_Right, GDK_KEY_KP_Right, 0x27},
    {"keypad 2, Num Lock off", GDK_KEY_KP_Down, GDK_KEY_KP_Down, 0x28},
    {"keypad 7, Num Lock off", GDK_KEY_KP_Home, GDK_KEY_KP_Home, 0x24},
    {"keypad 1, Num Lock off", GDK_KEY_KP_End, GDK_KEY_KP_End, 0x23},
    {"keypad 9, Num Lock off", GDK_KEY_KP_Page_Up, GDK_KEY_KP_Page_Up, 0x21},
    {"keypad 3, Num Lock off", GDK_KEY_KP_Page_Down, GDK_KEY_KP_Page_Down, 0x22},
    {"keypad 5, Num Lock off", GDK_KEY_KP_Begin, GDK_KEY_KP_Begin, 0x0C},
    {"keypad Enter", GDK_KEY_KP_Enter, GDK_KEY_KP_Enter, 0x0D},
    {"Enter", GDK_KEY_Return, GDK_KEY_Return, 0x0D},
    {"a", GDK_KEY_a, GDK_KEY_a, 0x41},
    {"Shift+z", GDK_KEY_Z, GDK_KEY_z, 0x5A},
    {"x", GDK_KEY_x, GDK_KEY_x, 0x58},
    {"Shift+1", GDK_KEY_exclam, GDK_KEY_1, 0x31},
    {"9", GDK_KEY_9, GDK_KEY_9, 0x39},
    {"space", GDK_KEY_space, GDK_KEY_space, 0x20},
    {"Escape", GDK_KEY_Escape, GDK_KEY_Escape, 0x1B},
    {"left arrow", GDK_KEY_Left, GDK_KEY_Left, 0x25},
    {"down arrow", GDK_KEY_Down, GDK_KEY_Down, 0x28},
    {"right Shift", GDK_KEY_Shift_R, GDK_KEY_Shift_R, 0x10},
    {"F1", GDK_KEY_F1, GDK_KEY_F1, 0x70},
    {"F12", GDK_KEY_F12, GDK_KEY_F12, 0x7B},
    {"a key without a code", GDK_KEY_VoidSymbol, GDK_KEY_VoidSymbol, 0},
};

TEST(KeyCodes, MapsEveryKeyOfTheTable) {
    for (const KeyCase& key : kCases) {
        // A failed row does not stop the loop, and its text names it in the report.
        EXPECT_EQ(VirtualKeyCode(key.event_keyval, key.base_keyval), key.code) << key.what;
    }
}

// F10 and Alt count with the flag false; f and Return count only with it true.
TEST(KeyCodes, AltAndF10BelongToTheMenu) {
    EXPECT_TRUE(IsMenuKey(GDK_KEY_F10, false));
    EXPECT_TRUE(IsMenuKey(GDK_KEY_Alt_L, false));
    EXPECT_TRUE(IsMenuKey(GDK_KEY_f, true));
    EXPECT_TRUE(IsMenuKey(GDK_KEY_Return, true));
    EXPECT_FALSE(IsMenuKey(GDK_KEY_f, false));
    EXPECT_FALSE(IsMenuKey(GDK_KEY_Return, false));
    EXPECT_FALSE(IsMenuKey(GDK_KEY_F9, false));
}

}  // namespace
