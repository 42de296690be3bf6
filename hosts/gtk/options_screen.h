// The host's options screen (F2, or from the pause screen): the player's settings, set in the
// game and kept from one start to the next. A table of rows, each a setting, chosen with the
// arrow keys and changed with Left, Right or Enter (or a click); a key row binds the next key
// or pad button pressed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include <cairo.h>

#include "hosts/gtk/host_settings.h"

class OptionsScreen {
  public:
    // `changed` hears the settings after each change made here and answers them as applied
    // (a scale the screen has no room for is not).
    explicit OptionsScreen(std::function<HostSettings(const HostSettings&)> changed)
        : changed_(std::move(changed)) {}

    // Shows `settings`, as they are now.
    void Open(const HostSettings& settings);
    void Close() { open_ = false; }
    bool IsOpen() const { return open_; }

    // A key pressed while the screen is open: its GDK keyval and the code the game would have
    // heard (0 when none). `key_name` is what [keys] calls it. Closes on Escape or F2.
    void Press(unsigned keyval, int code, const char* key_name);
    // A pad's button going down (SDL's number of it): bound when a key row waits for it,
    // else the screen's no concern.
    void PressButton(int button);
    // A click at `y` on the widget it was last drawn on: a setting's row changes, forward or
    // back; a key's row waits for the key to bind.
    void Click(double y, bool forward);
    // How many rows it shows.
    static std::size_t Rows();
    // Where the row of this English name is; Rows() when there is none.
    static std::size_t RowNamed(const std::string& english);
    // Whether the records row was chosen, which closed the screen; asked once.
    bool TakeRecordsAsked() { return std::exchange(records_asked_, false); }
    // A line to show under the rows until the next key, such as why a change was not kept.
    void Say(std::string text) { said_ = std::move(text); }

    void Draw(cairo_t* cairo, double left, double top, double width, double height) const;

  private:
    void Bind(const char* game_key, const std::string& name);
    // The chosen setting's row forward (1) or back (-1).
    void Step(int step);

    std::function<HostSettings(const HostSettings&)> changed_;
    HostSettings settings_;
    bool open_ = false;
    std::size_t row_ = 0;
    bool binding_ = false;  // the chosen key row waits for a key
    bool records_asked_ = false;
    std::string said_;
    // Where the rows were last drawn, for the mouse.
    mutable double drawn_top_ = 0;
    mutable double drawn_line_ = 0;
};
