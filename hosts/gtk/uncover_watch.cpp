/*
 * Gathers the rectangles of X11 Expose events and hands them over once per burst. Three events
 * counting 2, 1, 0 make one call with three rectangles; on other backends nothing is watched.
 */
#include "hosts/gtk/uncover_watch.h"

#include <gdk/gdkx.h>

namespace {

GdkFilterReturn OnNativeEvent(GdkXEvent* native, GdkEvent*, gpointer data) {
    const XEvent* event = static_cast<const XEvent*>(native);
    if (event->type != Expose) return GDK_FILTER_CONTINUE;
    auto* watch = static_cast<UncoverWatch*>(data);
    const XExposeEvent& expose = event->xexpose;
    watch->burst.push_back({expose.x, expose.y, expose.width, expose.height});
    // The last of a burst says how many are still to come: none.
    if (expose.count == 0) {
        watch->uncovered(watch->data, watch->burst);
        watch->burst.clear();
    }
    return GDK_FILTER_CONTINUE;
}

}  // namespace

void StartUncoverWatch(GdkWindow* window, UncoverWatch* watch) {
    if (GDK_IS_X11_WINDOW(window)) gdk_window_add_filter(window, OnNativeEvent, watch);
}

// GDK finds a filter by its function and data together, so this needs the same watch as the start
// did.
void StopUncoverWatch(GdkWindow* window, UncoverWatch* watch) {
    if (GDK_IS_X11_WINDOW(window)) gdk_window_remove_filter(window, OnNativeEvent, watch);
}
