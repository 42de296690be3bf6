// The signals that ask the program to stop (the terminal closing, Ctrl-C, Ctrl-\, kill): the
// first of each is caught, so that the host ends the game in order and its outputs are kept or
// cleaned away; a second of the same takes its default action, in case the first did not get
// through.
#pragma once

// Catches SIGHUP, SIGINT, SIGQUIT, SIGTERM and SIGUSR1 from now on, and ignores SIGPIPE so
// that a pipe closed by its reader is a write error of the output it fed. Until
// RestartInterruptedCalls, one interrupts a call that blocks (opening a FIFO nobody reads), so
// that the program can stop at once. What HoldStopSignals held back arrives from now on.
void CatchStopSignals();
// Holds the stop signals back, so that one sent while this program becomes another (exec) waits
// for that program's CatchStopSignals instead of ending it half-started.
void HoldStopSignals();
// Lets them through again, when the exec failed.
void ReleaseStopSignals();
// From now on a caught signal lets a blocked call go on, as the libraries of a host expect.
void RestartInterruptedCalls();
// The first stop signal caught, 0 while none has come.
int CaughtStopSignal();
// Becomes readable when a stop signal is caught, for a host that waits on descriptors; -1
// before CatchStopSignals.
int StopSignalDescriptor();
// Drains what StopSignalDescriptor holds.
void ClearStopSignalDescriptor();
// "SIGINT" and the like.
const char* StopSignalName(int signal);
