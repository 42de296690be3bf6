// Waits on a child process and on what it writes, each bounded by a deadline that only a hang
// reaches: a test that hangs fails saying what hung, and ends it, rather than running into
// CTest's timeout.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

using WaitClock = std::chrono::steady_clock;

// Whether the child has exited by the deadline (at once when it is past). It is left unreaped,
// so that its process id, and its group when it leads one, cannot be another's meanwhile.
bool ExitsBy(pid_t child, WaitClock::time_point deadline);
// Kills the child, and its group when it leads one, and reaps it, its wait status in `status`
// when given.
void KillAndReap(pid_t child, int* status = nullptr);
// Reaps the child once it has exited, its wait status in `status` when given. One still running
// `within` later is killed: the answer is then the line a test fails with, naming `what`; empty
// when it ended in time.
std::string ReapWithin(pid_t child, std::chrono::seconds within, const std::string& what,
                       int* status = nullptr);
// Sends the signal to the child (to its group when it leads one), then reaps it as ReapWithin
// does, and kills what its group started.
std::string EndWithin(pid_t child, int signal, std::chrono::seconds within, const std::string& what,
                      int* status = nullptr);
// Reads what comes on `from` into `text` until every writer has closed it or the byte `stop`
// came; false when the deadline came first.
bool ReadBy(int from, std::string* text, WaitClock::time_point deadline, int stop = -1);
