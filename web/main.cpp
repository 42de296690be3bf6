// The browser page's program, the composition root: runs the game under the web host, and
// starts it again when the page opens a replay or asks for a new game.
#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/shell.h"
#include "game/game_state.h"
#include "hosts/web/web_host.h"
#include "render/drawing_surfaces.h"
#include "replay/json_trace.h"
#include "replay/replay_file.h"
#include "winapi/window_layer.h"

namespace {

// The game only passes its instance on; any distinct handle serves.
char module_tag;

WebHost* host = nullptr;
const JsonTrace* trace = nullptr;  // the game's, kept for the page until the next game
Replay next_replay;
Replay read_replay;  // a replay the page is still reading
std::optional<ReplayReader> reader;
bool restart_wanted = false;
bool tracing = false;
std::string answer;  // what an exported call hands back to the page

EM_ASYNC_JS(void, WaitForRestart, (),
            { await new Promise(function(resolve) { Module.velkor2Wait(resolve, -1); }); });

EM_JS(void, GameEnded, (), { Module.velkor2Ended(); });

void Restart() {
    restart_wanted = true;
    if (host != nullptr) host->Close();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_key(int down, int code) {
    if (host != nullptr && code >= 0 && code <= 255)
        host->AddLive(
            {down != 0 ? InputKind::KeyDown : InputKind::KeyUp, static_cast<std::uint32_t>(code)});
}

EMSCRIPTEN_KEEPALIVE void web_command(unsigned id) {
    if (host != nullptr) host->AddLive({InputKind::Command, id});
}

EMSCRIPTEN_KEEPALIVE void web_focus(int active) {
    if (host != nullptr) host->PageActive(active != 0);
}

EMSCRIPTEN_KEEPALIVE void web_menu_open(int open) {
    if (host != nullptr) host->MenuOpen(open != 0);
}

EMSCRIPTEN_KEEPALIVE void web_new_game() {
    next_replay = Replay{};
    Restart();
}

// A replay comes in pieces as the page reads its file, so that memory holds its events and
// never the file: web_read_begin, web_read_piece for each piece, then web_read_end.
EMSCRIPTEN_KEEPALIVE void web_read_begin(const char* name) {
    read_replay = Replay{};
    reader.emplace(name, &read_replay);
}

// 0 at the first fault, which web_read_end tells; the rest of the file need not come.
EMSCRIPTEN_KEEPALIVE int web_read_piece(const char* bytes, int size) {
    return reader && reader->Feed({bytes, static_cast<std::size_t>(size)}) ? 1 : 0;
}

// Starts the game again on the replay read; "" when it parsed, else its FILE:LINE: reason.
EMSCRIPTEN_KEEPALIVE const char* web_read_end() {
    answer.clear();
    if (!reader) return answer.c_str();
    const bool parsed = reader->End();
    if (parsed) {
        next_replay = std::move(read_replay);
        Restart();
    } else {
        answer = reader->error();
    }
    reader.reset();
    read_replay = Replay{};
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* web_recording() {
    answer = host != nullptr ? host->Recording() : std::string();
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* web_trace() {
    answer = trace != nullptr ? trace->Text() : std::string();
    return answer.c_str();
}

}  // extern "C"

// The page passes --trace to keep a trace of every game for its tests.
int main(int argc, char** argv) {
    tracing = argc == 2 && std::string(argv[1]) == "--trace";
    for (;;) {
        restart_wanted = false;
        // Every global the game and the layer keep starts afresh, as in a new process.
        ResetWindowLayer();
        game = GameState{};
        surfaces = {};
        JsonTrace game_trace(game);
        WebHost web_host(std::move(next_replay), tracing ? &game_trace : nullptr, game);
        next_replay = Replay{};
        host = &web_host;
        trace = tracing ? &game_trace : nullptr;
        SetHost(&web_host);
        char no_arguments[] = "";
        WinMain(reinterpret_cast<HINSTANCE>(&module_tag), nullptr, no_arguments, SW_SHOWDEFAULT);
        SetHost(nullptr);
        // What was played stays for the page to download until the next game starts.
        if (!restart_wanted) GameEnded();
        while (!restart_wanted)
            WaitForRestart();
        host = nullptr;
        trace = nullptr;
    }
}
