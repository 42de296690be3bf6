// How the exe paces its loop, chosen from the command line before WinMain runs.
#pragma once

// unpaced: ticks as fast as the machine allows; otherwise ticks_per_second on the clock.
void ChoosePacing(bool unpaced, int ticks_per_second);
