#include "hosts/gtk/display_loss.h"

#include <unistd.h>

#include <gdk/gdkx.h>

namespace {

std::function<int(const std::string&)> on_lost;

// Called by Xlib, not from a signal, inside the call that found the connection broken: files
// may be written, but Xlib, GDK and GTK are not to be touched again, and the handler must not
// return (Xlib would exit), nor run atexit handlers that would.
int OnDisplayIoError(Display* display) {
    const char* name = display != nullptr ? DisplayString(display) : "";
    _exit(on_lost(name != nullptr ? name : ""));
}

XID game_window = 0;
XErrorHandler gdk_error_handler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
    const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (gone && game_window != 0 && error->resourceid == game_window) return 0;
    return gdk_error_handler != nullptr ? gdk_error_handler(display, error) : 0;
}

}  // namespace

void WatchForDisplayLoss(std::function<int(const std::string& display)> lost) {
    if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) return;
    on_lost = std::move(lost);
    XSetIOErrorHandler(OnDisplayIoError);
}

void ForgiveRequestsToGoneWindow(GdkWindow* window) {
    if (!GDK_IS_X11_WINDOW(window)) return;
    game_window = GDK_WINDOW_XID(window);
    if (gdk_error_handler == nullptr) gdk_error_handler = XSetErrorHandler(OnXError);
}
