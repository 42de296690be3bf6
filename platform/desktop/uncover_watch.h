// Tells when the window system says part of the window was uncovered. Kept apart because the
// X11 headers' macros clash with the names of the rest of the platform.
#pragma once

#include <gdk/gdk.h>

struct UncoverWatch {
    void (*uncovered)(void* data);  // once per burst of exposures
    void* data;
};

// Only X11 reports uncovering; elsewhere the compositor keeps the picture and these do nothing.
void StartUncoverWatch(GdkWindow* window, UncoverWatch* watch);
void StopUncoverWatch(GdkWindow* window, UncoverWatch* watch);
