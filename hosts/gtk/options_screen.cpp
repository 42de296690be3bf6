/*
 * Shows a table of settings over the picture and edits a copy of them. Keys, pad buttons and
 * clicks lead to a new value or binding, which goes to changed_; whatever that answers becomes
 * settings_, so the screen shows what was really applied. While binding_ is set, the next key or
 * pad button goes to the chosen key row instead. Draw leaves its geometry behind for Click, so no
 * row can be clicked before the first drawing.
 */
#include "hosts/gtk/options_screen.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include <gdk/gdk.h>
#include "hosts/gtk/key_bindings.h"
#include "hosts/gtk/screen_drawing.h"

namespace {

constexpr int SPEEDS[] = {30, 45, 60, 90, 120, 240};
constexpr int MAX_START_SCALE = 8;

// The option after `value` by `step` among `values`, wrapping; the first when it is none.
int Stepped(const int* values, int count, int value, int step) {
    const int* at = std::find(values, values + count, value);
    if (at == values + count) return values[0];
    // Adding count keeps a step back from going negative: 30 stepped by -1 gives (0 - 1 + 6) % 6 =
    // 5, which is 240.
    return values[((at - values) + step + count) % count];
}

std::string SpeedShown(const HostSettings& settings) {
    return std::to_string(settings.speed);
}
void SpeedStep(HostSettings* settings, int step) {
    settings->speed = Stepped(SPEEDS, static_cast<int>(std::size(SPEEDS)), settings->speed, step);
}

std::string ScaleShown(const HostSettings& settings) {
    return std::to_string(settings.scale) + "x";
}
void ScaleStep(HostSettings* settings, int step) {
    // Scales count from 1 but the remainder from 0, so 1 comes off first and goes back on after: 8
    // forward is (7 + 1 + 8) % 8 + 1 = 1.
    settings->scale = (settings->scale - 1 + step + MAX_START_SCALE) % MAX_START_SCALE + 1;
}

std::string FullscreenShown(const HostSettings& settings) {
    if (settings.language == "ja") return settings.fullscreen ? "オン" : "オフ";
    return settings.fullscreen ? "on" : "off";
}
void FullscreenStep(HostSettings* settings, int) {
    settings->fullscreen = !settings->fullscreen;
}

std::string LanguageShown(const HostSettings& settings) {
    return settings.language == "ja" ? "日本語" : "English";
}
// Any language but ja counts as English, so stepping from it gives ja. Draw reads the same field,
// so the screen's own words change at its next drawing.
void LanguageStep(HostSettings* settings, int) {
    settings->language = settings->language == "ja" ? "en" : "ja";
}

std::string GhostShown(const HostSettings& settings) {
    if (settings.language == "ja") return settings.ghost ? "オン" : "オフ";
    return settings.ghost ? "on" : "off";
}
void GhostStep(HostSettings* settings, int) {
    settings->ghost = !settings->ghost;
}

std::string RecordsShown(const HostSettings& settings) {
    return settings.language == "ja" ? "Enter で開く（F9）" : "Enter opens it (F9)";
}

// The null members tell the kinds of row apart, so game_key is tested before shown is called, and
// opens_records before step: a key row has neither function and the records row has no step.
struct OptionRow {
    const char* english;
    const char* japanese;
    // For a setting's row:
    std::string (*shown)(const HostSettings&);
    void (*step)(HostSettings*, int by);
    // For a key's row instead: the game key a press binds.
    const char* game_key;
    // A row that leaves for the records screen.
    bool opens_records = false;
};

// One line a row.
const OptionRow ROWS[] = {
    {"Speed (ticks a second)", "速さ（1秒のティック数）", SpeedShown, SpeedStep, nullptr},
    {"Start scale", "開始時の倍率", ScaleShown, ScaleStep, nullptr},
    {"Fullscreen", "全画面", FullscreenShown, FullscreenStep, nullptr},
    {"Menu language", "メニューの言語", LanguageShown, LanguageStep, nullptr},
    {"Key: up", "キー：上", nullptr, nullptr, "up"},
    {"Key: down", "キー：下", nullptr, nullptr, "down"},
    {"Key: left", "キー：左", nullptr, nullptr, "left"},
    {"Key: right", "キー：右", nullptr, nullptr, "right"},
    {"Key: start", "キー：スタート", nullptr, nullptr, "start"},
    {"Key: X", "キー：X", nullptr, nullptr, "x"},
    {"Key: Z", "キー：Z", nullptr, nullptr, "z"},
    {"Ghost of the best run", "ベストのゴースト", GhostShown, GhostStep, nullptr},
    {"Records", "記録", RecordsShown, nullptr, nullptr, true},
};
constexpr std::size_t ROW_COUNT = std::size(ROWS);

const std::string* BoundKey(const HostSettings& settings, const char* game_key) {
    for (const auto& [name, key] : settings.keys) {
        if (name == game_key) return &key;
    }
    return nullptr;
}

// An empty name counts as a key, so unbinding with one takes away a row's key and leaves its pad
// button.
bool IsPadName(const std::string& name) {
    return name.rfind("pad:", 0) == 0;
}

// The names of a [keys] value but `name`, and but every other of its kind (a key or a pad's
// button) when `kind_too`.
std::string Without(const std::string& names, const std::string& name, bool kind_too) {
    std::istringstream words(names);
    std::string kept;
    for (std::string word; words >> word;) {
        if (word == name || (kind_too && IsPadName(word) == IsPadName(name))) continue;
        kept += (kept.empty() ? "" : " ") + word;
    }
    return kept;
}

// `name` (a key, none when empty, or a pad's button) becomes the one of its kind that plays
// `game_key`, moved from another game key it played, so that nothing plays two; what the game
// key has of the other kind stays.
void Rebind(HostSettings* settings, const char* game_key, const std::string& name) {
    auto& keys = settings->keys;
    bool found = false;
    for (auto& [bound, names] : keys) {
        const bool this_one = bound == game_key;
        // Every entry loses the name, but only the target also loses its others of that kind. With
        // up at "w pad:a" and down at "k", binding k to up leaves up at "k pad:a" and down empty.
        names = Without(names, name, this_one);
        if (this_one && !name.empty()) {
            const std::string gap = names.empty() ? "" : " ";
            names = IsPadName(name) ? names + gap + name : name + gap + names;
        }
        found = found || this_one;
    }
    // An entry left without names goes entirely, so BoundKey finds nothing and the row shows a
    // dash.
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [](const auto& bound) { return bound.second.empty(); }),
               keys.end());
    if (!found && !name.empty()) keys.emplace_back(game_key, name);
}

}  // namespace

// row_ is kept, so the screen reopens on the row last chosen; a binding still waiting and an old
// message are dropped.
void OptionsScreen::Open(const HostSettings& settings) {
    settings_ = settings;
    open_ = true;
    binding_ = false;
    said_.clear();
}

std::size_t OptionsScreen::Rows() {
    return ROW_COUNT;
}

std::size_t OptionsScreen::RowNamed(const std::string& english) {
    return static_cast<std::size_t>(
        std::find_if(ROWS, ROWS + ROW_COUNT,
                     [&](const OptionRow& row) { return english == row.english; }) -
        ROWS);
}

void OptionsScreen::Click(double y, bool forward) {
    said_.clear();
    binding_ = false;
    // Rows start three lines down, as in Draw. Without this return the next line could divide by
    // zero before the first drawing, or wrap below zero in its unsigned subtraction. With top 0
    // and a line of 30, y = 130 gives 4 - 3, row 1.
    if (drawn_line_ <= 0 || y < drawn_top_ + drawn_line_ * 3) return;
    const auto clicked = static_cast<std::size_t>((y - drawn_top_) / drawn_line_) - 3;
    if (clicked >= ROW_COUNT) return;
    row_ = clicked;
    const OptionRow& row = ROWS[row_];
    if (row.game_key != nullptr) {
        binding_ = true;
        return;
    }
    Step(forward ? 1 : -1);
}

void OptionsScreen::Press(unsigned keyval, int code, const char* key_name) {
    said_.clear();
    const OptionRow& row = ROWS[row_];
    // A waiting row takes the press before any navigation, so Escape calls off the binding without
    // closing the screen. One press ends the wait, even one that cannot be bound.
    if (binding_) {
        binding_ = false;
        if (keyval == GDK_KEY_Escape) return;
        if (code == 0 || key_name == nullptr)
            said_ = settings_.language == "ja" ? "このキーは割り当てられません"
                                               : "That key cannot be bound";
        else
            Bind(row.game_key, key_name);
        return;
    }
    int step = 0;
    switch (keyval) {
        case GDK_KEY_Escape:
        case GDK_KEY_F2:
            open_ = false;
            return;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up:
            // Adding ROW_COUNT keeps the unsigned index from wrapping: from row 0, (0 + 13 - 1) %
            // 13 is 12, the last row.
            row_ = (row_ + ROW_COUNT - 1) % ROW_COUNT;
            return;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down:
            row_ = (row_ + 1) % ROW_COUNT;
            return;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left:
            step = -1;
            break;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right:
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_space:
            step = 1;
            break;
        case GDK_KEY_BackSpace:
        case GDK_KEY_Delete:
            if (row.game_key == nullptr || BoundKey(settings_, row.game_key) == nullptr) return;
            Rebind(&settings_, row.game_key, "");
            settings_ = changed_(settings_);
            return;
        default:
            return;
    }
    // A key row must not reach Step, as its step function is null; Left, Right and Space do
    // nothing on it.
    if (row.game_key != nullptr) {
        binding_ = keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter;
        return;
    }
    Step(step);
}

void OptionsScreen::PressButton(int button) {
    // binding_ is set only on a key row, and row_ does not move without its being cleared, so
    // game_key below is not null.
    if (!binding_) return;
    said_.clear();
    binding_ = false;
    if (button < 0 || button >= PAD_BUTTONS)
        said_ = settings_.language == "ja" ? "このボタンは割り当てられません"
                                           : "That button cannot be bound";
    else
        Bind(ROWS[row_].game_key, std::string("pad:") + PAD_BUTTON_NAMES[button]);
}

void OptionsScreen::Step(int step) {
    const OptionRow& row = ROWS[row_];
    // Returns before the call through step, which is null for this row. Only a forward step closes
    // the screen and asks for the records.
    if (row.opens_records) {
        records_asked_ = step == 1;
        open_ = !records_asked_;
        return;
    }
    row.step(&settings_, step);
    settings_ = changed_(settings_);
}

void OptionsScreen::Bind(const char* game_key, const std::string& name) {
    // The change is tried on a copy, with a temporary KeyBindings judging the whole key list; if
    // it refuses, settings_ stays as it was and changed_ is not called.
    HostSettings chosen = settings_;
    Rebind(&chosen, game_key, name);
    KeyBindings bindings;
    if (!bindings.Bind(chosen.keys, &said_)) return;
    settings_ = changed_(chosen);
}

void OptionsScreen::Draw(cairo_t* cairo, double left, double top, double width,
                         double height) const {
    if (!open_) return;
    cairo_save(cairo);
    DimPicture(cairo, left, top, width, height, 0.8);

    const bool japanese = settings_.language == "ja";
    const double line = height / (ROW_COUNT + 8);
    // Mutable, so that this const method can record them for Click; the three-line offset of the
    // rows below must match the one there.
    drawn_top_ = top;
    drawn_line_ = line;
    ScreenText text(cairo, line * 0.55);

    cairo_set_source_rgb(cairo, 1, 1, 1);
    text.Write(japanese ? "設定" : "Options", left + width * 0.08, top + line);
    for (std::size_t i = 0; i < ROW_COUNT; ++i) {
        const OptionRow& row = ROWS[i];
        std::string value;
        if (row.game_key == nullptr) {
            value = row.shown(settings_);
        } else if (binding_ && i == row_) {
            value = japanese ? "キーかボタンを押す" : "press a key or button";
        } else {
            const std::string* bound = BoundKey(settings_, row.game_key);
            value = bound != nullptr ? *bound : "-";
        }
        const double y = top + line * (i + 3);
        if (i == row_)
            cairo_set_source_rgb(cairo, 1, 1, 0);
        else
            cairo_set_source_rgb(cairo, 1, 1, 1);
        text.Write(japanese ? row.japanese : row.english, left + width * 0.08, y);
        text.Write(value, left + width * 0.62, y);
    }
    cairo_set_source_rgb(cairo, 0.7, 0.7, 0.7);
    // Set after the rows, so it applies to the help and the message; 0.84 leaves the same 0.08
    // margin on the right as on the left.
    text.WrapAt(width * 0.84);
    text.Write(japanese ? "↑↓ 選ぶ　←→ 変える　Enter キー割り当て　Del 外す　Esc 閉じる"
                        : "Up/Down choose, Left/Right change, Enter bind, Del unbind, Esc close",
               left + width * 0.08, top + line * (ROW_COUNT + 4));
    if (!said_.empty()) {
        cairo_set_source_rgb(cairo, 1, 0.5, 0.5);
        text.Write(said_, left + width * 0.08, top + line * (ROW_COUNT + 6));
    }
    cairo_restore(cairo);
}
