// A private sway compositor without a screen for the window tests, and the few things they do
// on it: start the game on GDK's Wayland backend, type with wtype, take the output's picture with
// grim.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

class WaylandSession {
  public:
    WaylandSession() = default;
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;
    ~WaylandSession() { Stop(); }

    // Starts sway on a private runtime folder, with a keyboard on its seat; false with a reason
    // when it cannot.
    bool Start(std::string* error);
    // Ends sway and the keyboard; the clients lose their connection.
    void Stop();
    const std::string& DisplayName() const { return display_; }

    // Runs the program on our compositor; returns its process id.
    pid_t Launch(const std::vector<std::string>& arguments) const;
    // Runs wtype with these arguments; true when it succeeded.
    bool Wtype(const std::vector<std::string>& arguments) const;
    // The whole output; empty when grim could not take it.
    Picture Screen() const;

  private:
    int Run(const std::vector<std::string>& arguments) const;
    bool KeyboardOnSeat() const;

    ScratchFolder runtime_{"wayland"};
    pid_t compositor_ = 0;
    pid_t keyboard_ = 0;
    std::string display_;
};
