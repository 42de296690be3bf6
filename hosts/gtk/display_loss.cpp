#include "hosts/gtk/display_loss.h"

#include <unistd.h>

#include <gdk/gdkx.h>

#include <utility>

namespace {

std::function<int(const std::string&)> on_lost;

// Called by Xlib, not from a signal, inside the call that found the connection broken: files
// may be written, but Xlib, GDK and GTK are not to be touched again, and the handler must not
// return (Xlib would exit), nor run atexit handlers that would.
int OnDisplayIoError(Display* display) {
    const char* name = display != nullptr ? DisplayString(display) : "";
    _exit(on_lost(name != nullptr ? name : ""));
}

}  // namespace

void WatchForDisplayLoss(std::function<int(const std::string& display)> lost) {
    if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) return;
    on_lost = std::move(lost);
    XSetIOErrorHandler(OnDisplayIoError);
}

void ForgiveRequestsToGoneWindows() {
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display)) return;
    // A trap never popped: an error GDK's own traps do not take lands here instead of ending
    // the program. A handler of our own would not do, since GDK puts its own in place while it
    // traps.
    static bool trapped = false;
    if (!std::exchange(trapped, true)) gdk_x11_display_error_trap_push(display);
}
