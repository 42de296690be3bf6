#include "hosts/gtk/display_loss.h"

#include <poll.h>
#include <unistd.h>

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <wayland-client.h>

#include <cstring>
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

bool wayland_watched = false;
bool destroyed_window_forgiven = false;

bool WaylandConnectionBroken() {
    wl_display* connection = gdk_wayland_display_get_wl_display(gdk_display_get_default());
    pollfd socket{wl_display_get_fd(connection), 0, 0};
    return wl_display_get_error(connection) != 0 ||
           (poll(&socket, 1, 0) == 1 && (socket.revents & (POLLHUP | POLLERR)) != 0);
}

// GDK ends the process itself (_exit) when its Wayland connection breaks; the message it logs
// just before is the one moment the program hears of it. The rules of Xlib's handler hold.
GLogWriterOutput WriteLog(GLogLevelFlags level, const GLogField* fields, gsize count,
                          gpointer data) {
    if (wayland_watched && WaylandConnectionBroken())
        _exit(on_lost(gdk_display_get_name(gdk_display_get_default())));
    for (gsize i = 0; destroyed_window_forgiven && i < count; ++i) {
        // The close request that follows is the one line such an ending needs.
        if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0 &&
            std::strstr(static_cast<const char*>(fields[i].value), "unexpectedly destroyed"))
            return G_LOG_WRITER_HANDLED;
    }
    return g_log_writer_default(level, fields, count, data);
}

// The writer can be set once in a process.
void UseOurLogWriter() {
    static bool set = false;
    if (!std::exchange(set, true)) g_log_set_writer_func(WriteLog, nullptr, nullptr);
}

}  // namespace

void WatchForDisplayLoss(std::function<int(const std::string& display)> lost) {
    GdkDisplay* display = gdk_display_get_default();
    if (GDK_IS_X11_DISPLAY(display)) {
        on_lost = std::move(lost);
        XSetIOErrorHandler(OnDisplayIoError);
    } else if (GDK_IS_WAYLAND_DISPLAY(display)) {
        on_lost = std::move(lost);
        wayland_watched = true;
        UseOurLogWriter();
    }
}

void ForgiveRequestsToGoneWindows() {
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display)) return;
    // A trap never popped: an error GDK's own traps do not take lands here instead of ending
    // the program. A handler of our own would not do, since GDK puts its own in place while it
    // traps.
    static bool trapped = false;
    if (!std::exchange(trapped, true)) gdk_x11_display_error_trap_push(display);
    destroyed_window_forgiven = true;
    UseOurLogWriter();
}
