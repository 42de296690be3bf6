// The display going away under the window (the X server or the Wayland compositor ends, the
// connection breaks). GDK would end the process at once and say next to nothing; the program
// instead gets the chance to keep what it recorded and say what happened.
#pragma once

#include <functional>
#include <string>

// From now on a broken connection to the X or Wayland display calls `lost` with the display's
// name; the process then exits with the status it returns. Nothing of GTK may be used in it.
void WatchForDisplayLoss(std::function<int(const std::string& display)> lost);

// Another client may destroy the window while requests to it are on their way: the errors they
// get (BadWindow, BadDrawable) would make GDK end the program before the close request that
// follows is handled. From now on every X error that GDK does not trap itself is ignored, and
// GDK's warning about the destroyed window is not written.
void ForgiveRequestsToGoneWindows();
