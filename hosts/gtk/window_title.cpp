/*
 * Appends a message to the window's title and lets a GLib timeout put the plain title back;
 * timeout_ holds the source's id, 0 while none is pending.
 */
#include "hosts/gtk/window_title.h"

namespace {

constexpr int MESSAGE_SECONDS = 4;

}  // namespace

void WindowTitle::Set(GtkWidget* window, const char* title) {
    window_ = window;
    title_ = title;
    gtk_window_set_title(GTK_WINDOW(window_), title);
}

void WindowTitle::Say(const std::string& message) {
    gtk_window_set_title(GTK_WINDOW(window_), (title_ + " — " + message).c_str());
    // A second message inside the four seconds cancels the first one's timeout, which would
    // otherwise cut it short.
    if (timeout_ != 0) g_source_remove(timeout_);
    timeout_ = g_timeout_add_seconds(MESSAGE_SECONDS, OnTimeout, this);
}

void WindowTitle::Stop() {
    if (timeout_ != 0) g_source_remove(timeout_);
    timeout_ = 0;
    window_ = nullptr;
}

gboolean WindowTitle::OnTimeout(gpointer self) {
    auto* title = static_cast<WindowTitle*>(self);
    gtk_window_set_title(GTK_WINDOW(title->window_), title->title_.c_str());
    title->timeout_ = 0;
    return G_SOURCE_REMOVE;
}
