// The replay parser on any bytes: never a crash; a good file formats and reads back to the
// same events; a bad one gives one line that names the file and a line that exists. The
// streaming reader, fed the same bytes in pieces, reads what the whole does, and its limit on
// events cuts a file exactly where the limit is passed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "replay/replay_file.h"

namespace {

[[noreturn]] void Broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "replay parser: %s: %s\n", what, detail.c_str());
    std::abort();
}

bool SameEvents(const Replay& a, const Replay& b) {
    if (a.events.size() != b.events.size()) return false;
    for (std::size_t i = 0; i < a.events.size(); ++i) {
        const ReplayEvent& x = a.events[i];
        const ReplayEvent& y = b.events[i];
        if (x.tick != y.tick || x.event.kind != y.event.kind) return false;
        if (x.event.argument != y.event.argument) return false;
    }
    return true;
}

std::size_t LineCount(std::string_view bytes) {
    std::size_t lines = 1;
    for (char c : bytes)
        lines += c == '\n';
    return lines;
}

// Feeds the bytes in pieces of `piece` bytes; false with *error set at a fault.
bool ReadInPieces(std::string_view bytes, std::size_t piece, std::size_t max_events, Replay* replay,
                  std::string* error) {
    ReplayReader reader("f.replay", replay, max_events);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        if (!reader.Feed(bytes.substr(at, piece))) {
            *error = reader.error();
            return false;
        }
    }
    if (reader.End()) return true;
    *error = reader.error();
    return false;
}

constexpr std::size_t SMALL_LIMIT = 3;

void CheckStreaming(std::string_view bytes, bool parsed, const Replay& whole,
                    const std::string& whole_error) {
    // Pieces of 1 to 4999 bytes, so that a piece may end inside a CRLF or at the line limit.
    const std::size_t piece =
        bytes.empty() ? 1 : 1 + static_cast<unsigned char>(bytes[0]) * 37 % 4999;
    Replay replay;
    std::string error;
    bool read = ReadInPieces(bytes, piece, MAX_REPLAY_EVENTS, &replay, &error);
    if (read != parsed || error != (parsed ? "" : whole_error) || !SameEvents(replay, whole))
        Broken("read in pieces differs", std::to_string(piece) + ": " + error);
    error.clear();
    read = ReadInPieces(bytes, piece, SMALL_LIMIT, &replay, &error);
    // The events before any fault are what the limit counts.
    if (whole.events.size() <= SMALL_LIMIT) {
        if (read != parsed || error != (parsed ? "" : whole_error))
            Broken("a limit not reached changed the reading", error);
    } else if (read || error.find(": more than 3 events") == std::string::npos ||
               replay.events.size() != SMALL_LIMIT) {
        Broken("a limit passed is not told", error);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Replay replay;
    std::string error;
    const bool parsed = ParseReplay(bytes, "f.replay", &replay, &error);
    CheckStreaming(bytes, parsed, replay, error);
    if (!parsed) {
        if (error.rfind("f.replay:", 0) != 0 || error.find('\n') != std::string::npos)
            Broken("error is not one line naming the file", error);
        char* end = nullptr;
        unsigned long line = std::strtoul(error.c_str() + 9, &end, 10);
        if (end == error.c_str() + 9 || *end != ':' || line == 0 || line > LineCount(bytes))
            Broken("error names no line of the file", error);
        return 0;
    }
    for (std::size_t i = 0; i < replay.events.size(); ++i) {
        const ReplayEvent& event = replay.events[i];
        if (event.tick > 2147483647u) Broken("TICK out of range", std::to_string(event.tick));
        if (i > 0 && event.tick < replay.events[i - 1].tick)
            Broken("TICK goes back", std::to_string(i));
        bool key = event.event.kind == InputKind::KeyDown || event.event.kind == InputKind::KeyUp;
        bool has_argument = key || event.event.kind == InputKind::Command ||
                            event.event.kind == InputKind::Activate;
        if ((key && event.event.argument > 255) || (!has_argument && event.event.argument != 0))
            Broken("argument out of range", std::to_string(event.event.argument));
    }
    std::string formatted = FormatReplay(replay);
    Replay again;
    if (!ParseReplay(formatted, "formatted", &again, &error))
        Broken("formatted replay fails", error);
    if (!SameEvents(replay, again)) Broken("formatted replay reads back different", formatted);
    return 0;
}
