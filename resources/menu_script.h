// Reads a menu out of the resource script that the Windows build compiles, so that both builds
// show the same menu from one file. Only what a menu needs is understood; anything else in the
// script is skipped when it is a plain statement and refused when it is inside a menu.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct MenuEntry {
    std::string text;              // as written in the script, '&' marking the mnemonic
    unsigned command = 0;          // items only
    std::vector<MenuEntry> items;  // pop-ups only
    bool popup = false;
};

// Fills `bar` with the top-level entries of menu `menu_id`. On failure returns false and sets
// `error` to "SOURCE:LINE: reason".
bool ParseMenuScript(std::string_view script, std::string_view source_name, unsigned menu_id,
                     std::vector<MenuEntry>* bar, std::string* error);

// The label GTK wants: "&x" becomes "_x", "&&" a plain '&', and a literal '_' is doubled.
std::string MnemonicLabel(std::string_view text);
