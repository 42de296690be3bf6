// Tells when the window system says part of the window was uncovered. Kept apart because the
// X11 headers' macros clash with the names of the rest of the platform.
#pragma once

#include <vector>

#include <gdk/gdk.h>

struct UncoverWatch {
    // Once per burst of exposures, with the uncovered areas in the window's coordinates.
    void (*uncovered)(void* data, const std::vector<GdkRectangle>& areas);
    void* data;
    std::vector<GdkRectangle> burst;
};

// Only X11 reports uncovering; elsewhere the compositor keeps the picture and these do nothing.
void StartUncoverWatch(GdkWindow* window, UncoverWatch* watch);
void StopUncoverWatch(GdkWindow* window, UncoverWatch* watch);
