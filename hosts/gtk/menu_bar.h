// The window's menu bar from the game's menu script: a choice enters as the game's command;
// a letter in an open pop-up chooses as on Windows; it remembers where its pop-ups were, since
// what they uncover as they close is no paint request (Windows keeps the picture under a menu).
#pragma once

#include <functional>
#include <vector>

#include <gtk/gtk.h>

#include "resources/menu_script.h"

class MenuBar {
  public:
    // `chosen` hears each command; `opening` the first pop-up opening, which takes the keyboard.
    MenuBar(std::vector<MenuEntry> entries, std::function<void(unsigned command)> chosen,
            std::function<void()> opening)
        : entries_(std::move(entries)), chosen_(std::move(chosen)), opening_(std::move(opening)) {}

    // The bar, the window's to destroy.
    GtkWidget* Build();
    // The bar is gone with its window.
    void Release() { bar_ = nullptr; }
    // A new bar of other entries, for the window to put in the old one's place, which is
    // destroyed.
    GtkWidget* Replace(std::vector<MenuEntry> entries);

    // While a pop-up is open, or the bar has a selected entry.
    bool IsOpen() const;
    void Deactivate();
    void SetVisible(bool visible);
    int Height() const;

    // Whether every area (in screen coordinates) lay under a pop-up that has closed since the
    // last one opened.
    bool Covered(const std::vector<GdkRectangle>& areas) const;

  private:
    GtkWidget* BuildShell(const std::vector<MenuEntry>& entries, bool bar);
    static void OnItem(GtkMenuItem* item, gpointer self);
    static void OnPopupShown(GtkWidget*, gpointer self);
    static void OnPopupHidden(GtkWidget* popup, gpointer self);
    static gboolean OnPopupKeyPress(GtkWidget* popup, GdkEventKey* event, gpointer self);

    std::vector<MenuEntry> entries_;
    std::function<void(unsigned)> chosen_;
    std::function<void()> opening_;
    GtkWidget* bar_ = nullptr;
    int popups_open_ = 0;
    std::vector<GdkRectangle> shadows_;
};
