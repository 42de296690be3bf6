// The numbers that name the game's resources, as resources/menu.rc and velkor2.rc give them.
#pragma once

constexpr int ICON_RESOURCE = 103;
constexpr int MENU_RESOURCE = 104;
