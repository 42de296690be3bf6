/*
 * Translates GDK keyvals to Windows virtual-key codes. The keypad table is searched first, with
 * the event's keyval; everything else goes by the unmodified keyval, through arithmetic for the
 * letters, digits and function keys, whose keyvals and codes both run in sequence, and then
 * through a table of single keys. Zero means no code throughout, so no table row may use it.
 * IsMenuKey is a separate test that callers must make for themselves, since VirtualKeyCode gives
 * F10 a code like any other key.
 */
#include "hosts/gtk/key_codes.h"

#include <gdk/gdkkeysyms.h>

namespace {

struct KeyRow {
    unsigned keyval;
    int code;
};

// Keypad keys, looked up on the event's keyval.
constexpr KeyRow kKeypad[] = {
    {GDK_KEY_KP_0, 0x60},
    {GDK_KEY_KP_1, 0x61},
    {GDK_KEY_KP_2, 0x62},
    {GDK_KEY_KP_3, 0x63},
    {GDK_KEY_KP_4, 0x64},
    {GDK_KEY_KP_5, 0x65},
    {GDK_KEY_KP_6, 0x66},
    {GDK_KEY_KP_7, 0x67},
    {GDK_KEY_KP_8, 0x68},
    {GDK_KEY_KP_9, 0x69},
    {GDK_KEY_KP_Multiply, 0x6A},
    {GDK_KEY_KP_Add, 0x6B},
    {GDK_KEY_KP_Separator, 0x6C},
    {GDK_KEY_KP_Subtract, 0x6D},
    {GDK_KEY_KP_Decimal, 0x6E},
    {GDK_KEY_KP_Divide, 0x6F},
    {GDK_KEY_KP_Enter, 0x0D},
    // Num Lock off.
    {GDK_KEY_KP_Insert, 0x2D},
    {GDK_KEY_KP_End, 0x23},
    {GDK_KEY_KP_Down, 0x28},
    {GDK_KEY_KP_Page_Down, 0x22},
    {GDK_KEY_KP_Left, 0x25},
    {GDK_KEY_KP_Begin, 0x0C},
    {GDK_KEY_KP_Right, 0x27},
    {GDK_KEY_KP_Home, 0x24},
    {GDK_KEY_KP_Up, 0x26},
    {GDK_KEY_KP_Page_Up, 0x21},
    {GDK_KEY_KP_Delete, 0x2E},
};

// Every other key, looked up on its unmodified keyval.
constexpr KeyRow kKeys[] = {
    {GDK_KEY_BackSpace, 0x08},   {GDK_KEY_Tab, 0x09},          {GDK_KEY_ISO_Left_Tab, 0x09},
    {GDK_KEY_Clear, 0x0C},       {GDK_KEY_Return, 0x0D},       {GDK_KEY_Shift_L, 0x10},
    {GDK_KEY_Shift_R, 0x10},     {GDK_KEY_Control_L, 0x11},    {GDK_KEY_Control_R, 0x11},
    {GDK_KEY_Pause, 0x13},       {GDK_KEY_Caps_Lock, 0x14},    {GDK_KEY_Muhenkan, 0x1D},
    {GDK_KEY_Henkan, 0x1C},      {GDK_KEY_Escape, 0x1B},       {GDK_KEY_space, 0x20},
    {GDK_KEY_Page_Up, 0x21},     {GDK_KEY_Page_Down, 0x22},    {GDK_KEY_End, 0x23},
    {GDK_KEY_Home, 0x24},        {GDK_KEY_Left, 0x25},         {GDK_KEY_Up, 0x26},
    {GDK_KEY_Right, 0x27},       {GDK_KEY_Down, 0x28},         {GDK_KEY_Select, 0x29},
    {GDK_KEY_Print, 0x2C},       {GDK_KEY_Insert, 0x2D},       {GDK_KEY_Delete, 0x2E},
    {GDK_KEY_Help, 0x2F},        {GDK_KEY_Super_L, 0x5B},      {GDK_KEY_Super_R, 0x5C},
    {GDK_KEY_Menu, 0x5D},        {GDK_KEY_Num_Lock, 0x90},     {GDK_KEY_Scroll_Lock, 0x91},
    {GDK_KEY_semicolon, 0xBA},   {GDK_KEY_colon, 0xBA},        {GDK_KEY_equal, 0xBB},
    {GDK_KEY_plus, 0xBB},        {GDK_KEY_comma, 0xBC},        {GDK_KEY_minus, 0xBD},
    {GDK_KEY_period, 0xBE},      {GDK_KEY_slash, 0xBF},        {GDK_KEY_grave, 0xC0},
    {GDK_KEY_at, 0xC0},          {GDK_KEY_bracketleft, 0xDB},  {GDK_KEY_backslash, 0xDC},
    {GDK_KEY_yen, 0xDC},         {GDK_KEY_bracketright, 0xDD}, {GDK_KEY_apostrophe, 0xDE},
    {GDK_KEY_asciicircum, 0xDE},
};

// The first match wins. The rows arrive as a bare pointer, so the caller works out the count with
// sizeof while the array type is still known.
int Lookup(const KeyRow* rows, unsigned count, unsigned keyval) {
    for (unsigned i = 0; i < count; ++i) {
        if (rows[i].keyval == keyval) return rows[i].code;
    }
    return 0;
}

}  // namespace

int VirtualKeyCode(unsigned event_keyval, unsigned base_keyval) {
    // Keypad 8 reports KP_8 with Num Lock on, giving 0x68, and KP_Up with it off, giving 0x26 like
    // the arrow key. The base keyval could not show that difference, so this lookup has to come
    // first.
    if (const int keypad = Lookup(kKeypad, sizeof kKeypad / sizeof *kKeypad, event_keyval)) {
        return keypad;
    }
    // The letter d is 3 after a, giving 0x44. The capitals below give the same codes, which lets a
    // settings name such as W work as well as w.
    if (base_keyval >= GDK_KEY_a && base_keyval <= GDK_KEY_z)
        return 0x41 + static_cast<int>(base_keyval - GDK_KEY_a);
    if (base_keyval >= GDK_KEY_A && base_keyval <= GDK_KEY_Z)
        return 0x41 + static_cast<int>(base_keyval - GDK_KEY_A);
    // Shift+1 arrives with the base keyval 1 and so gives 0x31, whatever sign the event itself
    // carries.
    if (base_keyval >= GDK_KEY_0 && base_keyval <= GDK_KEY_9)
        return 0x30 + static_cast<int>(base_keyval - GDK_KEY_0);
    // F1 gives 0x70, F5 gives 0x74 and F24 gives 0x87.
    if (base_keyval >= GDK_KEY_F1 && base_keyval <= GDK_KEY_F24)
        return 0x70 + static_cast<int>(base_keyval - GDK_KEY_F1);
    // Several keyvals may share a code: equal and plus both give 0xBB, so a layout with plus on
    // the unshifted key finds it too. A key in no table gives 0.
    return Lookup(kKeys, sizeof kKeys / sizeof *kKeys, base_keyval);
}

// The Alt keys are listed by name because the event for pressing Alt carries the modifiers from
// before the press. Meta is there because Alt pressed with Shift is often reported as Meta.
bool IsMenuKey(unsigned event_keyval, bool alt_held) {
    return alt_held || event_keyval == GDK_KEY_F10 || event_keyval == GDK_KEY_Alt_L ||
           event_keyval == GDK_KEY_Alt_R || event_keyval == GDK_KEY_Meta_L ||
           event_keyval == GDK_KEY_Meta_R;
}
