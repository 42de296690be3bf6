// What the window remembers between runs: its own settings, never the game's state. Kept in
// $XDG_CONFIG_HOME/velkor2/settings.ini.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct HostSettings {
    int scale = 0;  // 0: none remembered
    bool fullscreen = false;
    int speed = 0;                // ticks a second; 0: none remembered
    std::string language = "ja";  // the menu's: "ja" or "en"
    // [keys]: a game key's name and the key bound to it, as written.
    std::vector<std::pair<std::string, std::string>> keys;
    // The records service the records screen's Submit sends a best to (http:// or https://);
    // empty: none. The name it is sent under; empty: the login name.
    std::string records_url;
    std::string player;
    bool ghost = false;  // ghost=on: the best run of the level drawn as a faint ball beside
};

// Whether the menu can be shown in `language`.
bool IsMenuLanguage(const std::string& language);

// Where the settings live: $XDG_CONFIG_HOME/velkor2/settings.ini, or under ~/.config.
std::string HostSettingsPath();

// A missing file gives the defaults and true. A file that cannot be read or does not parse
// gives the defaults and false with a one-line reason naming it.
bool LoadHostSettings(const std::string& path, HostSettings* settings, std::string* error);
// Writes the whole file under a temporary name and renames it into place, making the folder
// when there is none; false with a one-line reason.
bool SaveHostSettings(const std::string& path, const HostSettings& settings, std::string* error);
