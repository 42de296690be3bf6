/*
 * Hooks a filter into a window's native X11 events that calls the watch back when a burst of
 * exposures ends.
 */
#include "platform/desktop/uncover_watch.h"

#include <gdk/gdkx.h>

namespace {

GdkFilterReturn OnNativeEvent(GdkXEvent* native, GdkEvent*, gpointer data) {
    const XEvent* event = static_cast<const XEvent*>(native);
    // The last of a burst says the whole burst is in.
    if (event->type == Expose && event->xexpose.count == 0) {
        auto* watch = static_cast<UncoverWatch*>(data);
        watch->uncovered(watch->data);
    }
    // Passes the event on, so that GDK still processes it.
    return GDK_FILTER_CONTINUE;
}

}  // namespace

// The filter keeps this pointer: the watch must stay alive until StopUncoverWatch is given the
// same one.
void StartUncoverWatch(GdkWindow* window, UncoverWatch* watch) {
    if (GDK_IS_X11_WINDOW(window)) gdk_window_add_filter(window, OnNativeEvent, watch);
}

void StopUncoverWatch(GdkWindow* window, UncoverWatch* watch) {
    if (GDK_IS_X11_WINDOW(window)) gdk_window_remove_filter(window, OnNativeEvent, watch);
}
