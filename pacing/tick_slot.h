// The loop's one call beyond Win32: hold its next tick until the host's pace allows it.
// Windows defines it in windows/pacing.cpp; on Linux the window layer asks its host. It returns
// at once when the loop runs unpaced (headless, or asked for the original timing).
#pragma once

void WaitForTickSlot();
