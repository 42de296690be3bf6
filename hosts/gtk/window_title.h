// The window's title, and a passing message after it for a few seconds.
#pragma once

#include <string>

#include <gtk/gtk.h>

class WindowTitle {
  public:
    ~WindowTitle() { Stop(); }

    void Set(GtkWidget* window, const char* title);
    void Say(const std::string& message);
    // Before the window goes.
    void Stop();

  private:
    static gboolean OnTimeout(gpointer self);

    GtkWidget* window_ = nullptr;
    std::string title_;
    guint timeout_ = 0;
};
