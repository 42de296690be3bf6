// The whole game on a stream of events made from the fuzzer's bytes: the real WinMain, window
// layer and headless host, with the game's invariants checked after every message.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/commands.h"
#include "app/shell.h"
#include "game/game_state.h"
#include "game/keys.h"
#include "game/obstacle_tables.h"
#include "hosts/headless/headless_host.h"
#include "render/drawing_surfaces.h"
#include "replay/json_trace.h"
#include "replay/replay_file.h"
#include "tests/support/forwarding_host.h"
#include "winapi/gdi/gdi_counts.h"
#include "winapi/window_layer.h"

namespace {

// Long enough to scroll the course in at level 3 and run out its clock; short enough that
// one input takes well under a second.
constexpr std::uint32_t TICK_BUDGET = 6000;
constexpr int EVENT_BUDGET = 4000;
// Each PNG costs milliseconds; two per input still reach every line of the writer.
constexpr int SHOT_BUDGET = 2;

[[noreturn]] void Broken(const char* what, long long value) {
    std::fprintf(stderr, "event stream: %s (%lld)\n", what, value);
    std::abort();
}

class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ == size_; }
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t Next32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | Next();
        return value;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The keys the game reacts to and two it ignores, so that most key events matter; any other
// code comes too.
constexpr int SPACE = 0x20;
constexpr int ESCAPE = 0x1B;
constexpr std::uint8_t GAME_KEYS[] = {VK_RETURN,  VK_NUMPAD5, KEY_Z,      KEY_X,      VK_LEFT,
                                      VK_UP,      VK_RIGHT,   VK_DOWN,    VK_NUMPAD1, VK_NUMPAD2,
                                      VK_NUMPAD3, VK_NUMPAD4, VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8,
                                      VK_NUMPAD9, SPACE,      ESCAPE};
constexpr std::uint32_t DELAYS[16] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 4, 8, 16, 64, 256, 1024};

std::uint32_t KeyCode(Bytes& bytes) {
    std::uint8_t pick = bytes.Next();
    return pick < 236 ? GAME_KEYS[pick % sizeof GAME_KEYS] : bytes.Next();
}

std::uint32_t CommandWord(Bytes& bytes) {
    std::uint8_t pick = bytes.Next();
    // Quit ends the input, so it comes rarely; any wParam comes now and then.
    if (pick < 240) return CMD_RESET + pick % 4;
    if (pick < 248) return bytes.Next32();
    return CMD_QUIT;
}

std::uint32_t ActivationWord(Bytes& bytes) {
    std::uint8_t pick = bytes.Next();
    return pick < 128 ? 1 : pick < 224 ? 0 : bytes.Next32();
}

Replay EventsFrom(Bytes& bytes) {
    Replay replay;
    std::uint32_t tick = 0;
    int shots = 0;
    while (!bytes.Empty() && replay.events.size() < EVENT_BUDGET) {
        std::uint8_t head = bytes.Next();
        tick += DELAYS[head >> 4];
        if (tick > TICK_BUDGET) break;
        InputEvent event{InputKind::Timer, 0};
        switch (head & 15) {
            case 0:
            case 1:
            case 2:
            case 3:
                event = {InputKind::KeyDown, KeyCode(bytes)};
                break;
            case 4:
            case 5:
                event = {InputKind::KeyUp, KeyCode(bytes)};
                break;
            case 6:
            case 7:
                event = {InputKind::Command, CommandWord(bytes)};
                break;
            case 8:
                event = {InputKind::Activate, ActivationWord(bytes)};
                break;
            case 9:
                event = {InputKind::Expose, 0};
                break;
            case 10:
                event = {InputKind::Timer, 0};
                break;
            case 11:
                if (shots == SHOT_BUDGET) continue;
                ++shots;
                event = {InputKind::Shot, 0};
                break;
            case 12:
                event = {InputKind::Close, 0};
                break;
            default:
                continue;  // time passes, nothing happens
        }
        replay.events.push_back({tick, event});
    }
    return replay;
}

// A replay file as it stands (the seeds are the example replays), or else raw bytes read as
// events; either way within the budgets.
Replay ReplayFrom(const std::uint8_t* data, std::size_t size) {
    Replay replay;
    std::string error;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!ParseReplay(text, "input", &replay, &error)) {
        Bytes bytes(data, size);
        return EventsFrom(bytes);
    }
    std::size_t kept = 0;
    while (kept < replay.events.size() && kept < EVENT_BUDGET &&
           replay.events[kept].tick <= TICK_BUDGET)
        ++kept;
    replay.events.resize(kept);
    return replay;
}

// The real headless host underneath; the game is checked after each message.
class CheckingHost final : public ForwardingHost {
  public:
    using ForwardingHost::ForwardingHost;

    void WindowDestroyed() override {
        ForwardingHost::WindowDestroyed();
        if (LiveMemoryDCs() != 0) Broken("memory DCs left after the window", LiveMemoryDCs());
        if (LiveBitmaps() != 0) Broken("bitmaps left after the window", LiveBitmaps());
    }
    void MessageHandled(const HandledMessage& handled) override {
        ForwardingHost::MessageHandled(handled);
        Check(handled);
    }

  private:
    void Check(const HandledMessage& handled) {
        if (game.ball_alive != 1 - game.crashed)
            Broken("ball_alive is not 1 - crashed", game.ball_alive);
        if (game.speed_divisor < 1 || game.speed_divisor > 3)
            Broken("speed_divisor out of 1..3", game.speed_divisor);
        if (game.explosion_stage < 0 || game.explosion_stage > 2)
            Broken("explosion_stage out of 0..2", game.explosion_stage);
        bool reset = handled.message == WM_COMMAND && (handled.wparam & 0xFFFF) == CMD_RESET;
        if (reset ? game.explosion_stage != 0 : game.explosion_stage < explosion_stage_)
            Broken("explosion_stage fell without a Reset", game.explosion_stage);
        explosion_stage_ = game.explosion_stage;
        // WM_CREATE has put the obstacles at their start by the time it is handled.
        for (int roamer = FIRST_ROAMER; roamer < OBSTACLE_COUNT; ++roamer)
            if (game.obstacles[roamer].y < -1000 || game.obstacles[roamer].y > -341)
                Broken("roamer y out of -1000..-341", game.obstacles[roamer].y);
        if (GdiMisuses() != 0) Broken("GDI misuse", GdiMisuses());
    }

    int explosion_stage_ = 0;
};

std::string shots_folder;

void RemoveShots() {
    if (DIR* dir = opendir(shots_folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') unlink((shots_folder + "/" + entry->d_name).c_str());
        closedir(dir);
    }
    rmdir(shots_folder.c_str());
}

char module_tag;

}  // namespace

// The panel's digit places at y 100, units at x 532. A copy there must come from the surface
// of the digit just computed for that place, and that digit must be one of 0 to 9.
extern "C" BOOL __real__Z6BitBltP5GdiDCiiiiS0_iij(HDC, int, int, int, int, HDC, int, int, DWORD);
extern "C" BOOL __wrap__Z6BitBltP5GdiDCiiiiS0_iij(HDC dest, int x, int y, int width, int height,
                                                  HDC source, int source_x, int source_y,
                                                  DWORD rop) {
    bool from_digit = false;
    for (HDC digit_dc : surfaces.digit_dc)
        from_digit |= source != nullptr && source == digit_dc;
    bool on_digit_place =
        y == 100 && width == 16 && height == 27 && x <= 532 && x >= 484 && (532 - x) % 16 == 0;
    if (from_digit || on_digit_place) {
        if (!from_digit || !on_digit_place) Broken("a copy of a digit off its place, x", x);
        int32_t digit = game.time_digits[(532 - x) / 16];
        if (digit < 0 || digit > 9) Broken("a digit outside 0..9 selected a surface", digit);
        if (source != surfaces.digit_dc[digit])
            Broken("digit drawn from another digit's surface", digit);
    }
    return __real__Z6BitBltP5GdiDCiiiiS0_iij(dest, x, y, width, height, source, source_x, source_y,
                                             rop);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/velkor2-fuzz-shots-XXXXXX";
    if (mkdtemp(pattern) == nullptr) Broken("cannot make a shots folder", 0);
    shots_folder = pattern;
    std::atexit(RemoveShots);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Replay replay = ReplayFrom(data, size);

    // Every global the game and the layer keep starts afresh, as in a new process.
    ResetWindowLayer();
    game = GameState{};
    surfaces = {};

    std::string error;
    OutputFile trace;
    if (!trace.Open("/dev/null", "trace", &error)) Broken("cannot open /dev/null", 0);
    JsonTrace trace_writer(&trace, game);
    HeadlessHost headless(replay, &trace_writer, shots_folder);
    CheckingHost checking(&headless);
    SetHost(&checking);
    char no_arguments[] = "";
    int status =
        WinMain(reinterpret_cast<HINSTANCE>(&module_tag), nullptr, no_arguments, SW_SHOWDEFAULT);
    SetHost(nullptr);

    if (status != 0) Broken("exit status", status);
    if (!checking.Finish(&error)) Broken("the outputs failed", 0);
    if (LiveMemoryDCs() != 0 || LiveBitmaps() != 0) Broken("GDI objects left", LiveBitmaps());
    if (GdiMisuses() != 0) Broken("GDI misuse", GdiMisuses());
    // Freed now, so that every input frees what it allocated and a leak stands out.
    ResetWindowLayer();
    return 0;
}
