// A private X server for the window tests, and the few things they do on it: start the game,
// find its window, type on it with xdotool, take its picture.
#pragma once

#include <sys/types.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/picture.h"

class XSession {
  public:
    // Starts Xvfb on a free display; false with a reason when it cannot.
    bool Start(std::string* error);
    void Stop();
    // Starts openbox on the server and waits until it manages windows; false when it cannot.
    bool StartWindowManager();
    const std::string& DisplayName() const { return display_; }

    // Runs the program with DISPLAY set to our server; returns its process id.
    pid_t Launch(const std::vector<std::string>& arguments) const;
    // Runs xdotool with these arguments; true when it succeeded.
    bool Xdotool(const std::string& arguments) const;
    // Holds the key down, on whatever has the focus, until the server's auto-repeat has pressed
    // it `repeats` times more on `window`, then lets it go; false when the repeats never came.
    bool HoldRepeated(unsigned long window, const std::string& key, int repeats) const;
    // What xdotool prints for these arguments, its first line.
    std::string Output(const std::string& xdotool_arguments) const;
    // The window titled exactly "Velkor2", once it shows with its icons; 0 when none came.
    unsigned long FindGameWindow() const;
    std::string WindowTitle(unsigned long window) const;
    // Asks the window manager to maximise the window, as its title bar's button does.
    bool Maximise(unsigned long window) const;
    // Maps a window over the whole screen and takes it away again: every window is uncovered.
    bool UncoverAll() const;
    // Asks the window to close, as its close box does.
    bool RequestClose(unsigned long window) const;
    // The window's whole picture, menu bar included; empty when the window changed under the
    // request (a window manager reconfiguring it), for the caller to ask again.
    Picture Grab(unsigned long window) const;
    struct Size {
        int width = 0;
        int height = 0;
    };
    // 0 x 0 when it cannot be read.
    Size WindowSize(unsigned long window) const;
    // The names of the window's _NET_WM_STATE atoms, as the window manager set them last.
    std::set<std::string> WindowStates(unsigned long window) const;
    // Whether a menu has popped up (GTK's menus are popup-menu windows of their own).
    bool MenuShown() const;
    // Where the game's ball shows in the window, once it shows: an index into its picture.
    long Ball(unsigned long window) const;
    // Waits until the ball has moved `moves` times on from `from` (each a tick of the game at
    // least); false if it never did.
    bool BallMoves(unsigned long window, long from, int moves = 1) const;

  private:
    pid_t server_ = 0;
    pid_t window_manager_ = 0;
    std::string display_;
};

// In a child process: runs the program in its place, or ends the child with 127.
[[noreturn]] void ExecProgram(const std::vector<std::string>& arguments);

// Polls until `done` holds, up to a deadline that only a hang reaches; false if it never did.
bool WaitUntil(const std::function<bool()>& done, int seconds = 30);

// Exit status of the process, waiting up to `seconds` (by default as long as any child gets:
// a game closing under the sanitizers on a loaded machine is slow); -1 if it had to be killed.
int WaitForExit(pid_t process, int seconds = 60);
// Asks the process (its group, when it leads one) to end and reaps it; one that has not ended
// well after is killed, and the test fails saying `what` it was.
void EndProcess(pid_t process, const std::string& what);
// Runs a command line on `display` (none when empty) and returns its exit status, -1 when it
// hung and was killed (the test fails saying so); what it writes on standard error goes to
// `errors` when given.
int RunCommand(const std::vector<std::string>& arguments, const std::string& display = "",
               std::string* errors = nullptr);
// What a shell command prints on standard output; what it printed by the time it hung.
std::string CommandOutput(const std::string& command);
// The client area that a headless run of `program` writes at the one shot of `events` (a
// replay's lines), the replay written in `folder`.
Picture HeadlessShot(const std::string& program, const std::string& folder,
                     const std::string& events);
