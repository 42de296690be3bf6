/*
 * Builds a GTK menu bar from a tree of MenuEntry and gives it the letter keys of Windows menus.
 * BuildShell calls itself for each submenu and tags the items with their letter and, where they
 * have no submenu, their command; the signal handlers read those tags back. popups_open_ counts
 * the pop-ups on the screen, for IsOpen and for telling the first one, which runs opening_. Each
 * pop-up leaves its screen area in shadows_ as it hides, and Covered tests against those until a
 * menu opens afresh.
 */
#include "hosts/gtk/menu_bar.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* COMMAND_KEY = "velkor2-command";
constexpr const char* MNEMONIC_KEY = "velkor2-mnemonic";

MenuBar* Self(gpointer self) {
    return static_cast<MenuBar*>(self);
}

// The letter after the single '&' of a menu text, lower case; 0 when there is none.
guint Mnemonic(const std::string& text) {
    // The bound leaves a lone '&' at the end alone, and a doubled one is skipped as a literal: "A
    // && &B" gives b.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return gdk_keyval_to_lower(gdk_unicode_to_keyval(text[i + 1]));
        ++i;
    }
    return 0;
}

// The item of a menu shell whose mnemonic is `keyval`; nullptr when none.
GtkWidget* ItemWithMnemonic(GtkWidget* shell, guint keyval) {
    // Only the list is the caller's to free; the widgets stay the shell's. The keyval must not be
    // 0, as items without a letter carry that.
    GList* items = gtk_container_get_children(GTK_CONTAINER(shell));
    GtkWidget* found = nullptr;
    for (GList* item = items; item != nullptr && found == nullptr; item = item->next) {
        if (GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item->data), MNEMONIC_KEY)) == keyval)
            found = GTK_WIDGET(item->data);
    }
    g_list_free(items);
    return found;
}

}  // namespace

GtkWidget* MenuBar::Build() {
    bar_ = BuildShell(entries_, true);
    return bar_;
}

GtkWidget* MenuBar::Replace(std::vector<MenuEntry> entries) {
    // The submenus go with the bar. The count is reset after this, because the pop-ups it counted
    // no longer exist. The caller has to put the returned bar into the window.
    if (bar_ != nullptr) gtk_widget_destroy(bar_);
    entries_ = std::move(entries);
    popups_open_ = 0;
    return Build();
}

GtkWidget* MenuBar::BuildShell(const std::vector<MenuEntry>& entries, bool bar) {
    GtkWidget* shell = bar ? gtk_menu_bar_new() : gtk_menu_new();
    // Only pop-ups are counted and listened to; the bar itself is always on show and would upset
    // the count.
    if (!bar) {
        g_signal_connect(shell, "show", G_CALLBACK(OnPopupShown), this);
        g_signal_connect(shell, "hide", G_CALLBACK(OnPopupHidden), this);
        g_signal_connect(shell, "key-press-event", G_CALLBACK(OnPopupKeyPress), this);
    }
    for (const MenuEntry& entry : entries) {
        GtkWidget* item = gtk_menu_item_new_with_mnemonic(MnemonicLabel(entry.text).c_str());
        g_object_set_data(G_OBJECT(item), MNEMONIC_KEY, GUINT_TO_POINTER(Mnemonic(entry.text)));
        if (entry.popup) {
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), BuildShell(entry.items, false));
        } else {
            g_object_set_data(G_OBJECT(item), COMMAND_KEY, GUINT_TO_POINTER(entry.command));
            g_signal_connect(item, "activate", G_CALLBACK(OnItem), this);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
    }
    return shell;
}

bool MenuBar::IsOpen() const {
    // A selected item counts as open even with no pop-up down, as when F10 has just selected the
    // bar.
    return bar_ != nullptr &&
           (popups_open_ > 0 || gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(bar_)) != nullptr);
}

void MenuBar::Deactivate() {
    if (bar_ != nullptr) gtk_menu_shell_deactivate(GTK_MENU_SHELL(bar_));
}

void MenuBar::SetVisible(bool visible) {
    if (bar_ != nullptr) gtk_widget_set_visible(bar_, visible);
}

// The height GTK would ask for, so it can be had before any layout. The bar must have been built;
// there is no null test as in the methods above.
int MenuBar::Height() const {
    int height = 0;
    gtk_widget_get_preferred_height(bar_, nullptr, &height);
    return height;
}

// Each area must lie wholly within one shadow; two shadows covering half each do not count. An
// area 10 wide at x 0 under a shadow starting at x 5 overlaps by 5 and fails. No areas at all
// gives true.
bool MenuBar::Covered(const std::vector<GdkRectangle>& areas) const {
    return std::all_of(areas.begin(), areas.end(), [&](const GdkRectangle& area) {
        return std::any_of(shadows_.begin(), shadows_.end(), [&](const GdkRectangle& shadow) {
            GdkRectangle overlap;
            return gdk_rectangle_intersect(&area, &shadow, &overlap) &&
                   overlap.width == area.width && overlap.height == area.height;
        });
    });
}

void MenuBar::OnItem(GtkMenuItem* item, gpointer self) {
    Self(self)->chosen_(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), COMMAND_KEY)));
}

void MenuBar::OnPopupShown(GtkWidget*, gpointer self) {
    MenuBar* menu = Self(self);
    // Only the step from 0 to 1 goes on. A submenu opening under a pop-up stops here, so the
    // shadows of this menu session are kept.
    if (menu->popups_open_++ > 0) return;
    menu->shadows_.clear();
    menu->opening_();
}

void MenuBar::OnPopupHidden(GtkWidget* popup, gpointer self) {
    MenuBar* menu = Self(self);
    // Guarded because Replace may already have set the count to 0.
    if (menu->popups_open_ > 0) --menu->popups_open_;
    // The pop-up's toplevel is the window GTK shows it in, and its origin is in screen
    // coordinates. A pop-up without a window leaves no shadow.
    GdkWindow* shown = gtk_widget_get_window(gtk_widget_get_toplevel(popup));
    if (shown == nullptr) return;
    GdkRectangle shadow{0, 0, gdk_window_get_width(shown), gdk_window_get_height(shown)};
    gdk_window_get_origin(shown, &shadow.x, &shadow.y);
    menu->shadows_.push_back(shadow);
}

// A letter in an open pop-up chooses its own item, or else opens the menu of the bar with that
// letter, as on Windows once F10 has selected the bar.
gboolean MenuBar::OnPopupKeyPress(GtkWidget* popup, GdkEventKey* event, gpointer self) {
    MenuBar* menu = Self(self);
    // Combinations with Alt or Ctrl are left to GTK; Shift passes, as the letter is lowered
    // anyway.
    if ((event->state & (GDK_MOD1_MASK | GDK_CONTROL_MASK)) != 0) return FALSE;
    const guint letter = gdk_keyval_to_lower(event->keyval);
    if (GtkWidget* item = ItemWithMnemonic(popup, letter)) {
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(popup), item, TRUE);
        return TRUE;
    }
    if (GtkWidget* item = ItemWithMnemonic(menu->bar_, letter)) {
        // The open menu is closed first, so that the other item of the bar starts from an idle
        // bar.
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu->bar_));
        gtk_widget_mnemonic_activate(item, FALSE);
        return TRUE;
    }
    // Lets GTK handle the rest, such as the arrows, Return and Escape.
    return FALSE;
}
