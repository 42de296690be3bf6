// Where the idle loop lets the display set the pace: called right before each loop tick.
// Returns at once when the loop runs unpaced (headless, or asked for the original timing).
#pragma once

void WaitForTickSlot();
