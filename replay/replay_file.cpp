#include "replay/replay_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::string_view HEADER = "velkor2-replay 1";
constexpr std::size_t MAX_LINE_BYTES = 4096;
constexpr std::uint64_t MAX_TICK = 2147483647;
constexpr std::uint64_t MAX_KEY = 255;
constexpr std::uint64_t MAX_WPARAM = 4294967295;

struct EventName {
    std::string_view name;
    InputKind kind;
    bool has_argument;
};

constexpr EventName EVENT_NAMES[] = {
    {"keydown", InputKind::KeyDown, true}, {"keyup", InputKind::KeyUp, true},
    {"command", InputKind::Command, true}, {"activate", InputKind::Activate, true},
    {"expose", InputKind::Expose, false},  {"timer", InputKind::Timer, false},
    {"close", InputKind::Close, false},    {"shot", InputKind::Shot, false},
};

const EventName* FindEvent(std::string_view name) {
    for (const EventName& event : EVENT_NAMES)
        if (event.name == name) return &event;
    return nullptr;
}

const EventName& NameOf(InputKind kind) {
    for (const EventName& event : EVENT_NAMES)
        if (event.kind == kind) return event;
    return EVENT_NAMES[0];
}

// Length of the well-formed UTF-8 sequence at the start of text, or 0.
std::size_t Utf8SequenceLength(std::string_view text) {
    auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(text[i]);
    };
    unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        std::size_t length = Utf8SequenceLength(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

// A field as an error message shows it: quoted, short, control bytes escaped.
std::string Quoted(std::string_view field) {
    constexpr std::size_t SHOWN = 32;
    std::size_t shown = field.size();
    if (shown > SHOWN) {
        shown = SHOWN;
        while (shown > 0 && (static_cast<unsigned char>(field[shown]) & 0xC0) == 0x80)
            --shown;
    }
    std::string quoted = "\"";
    for (std::size_t i = 0; i < shown; ++i) {
        unsigned char c = static_cast<unsigned char>(field[i]);
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            quoted += escaped;
        } else {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += static_cast<char>(c);
        }
    }
    if (shown < field.size()) quoted += "...";
    return quoted + "\"";
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// Digits in the given base, saturating just above every limit we test against.
bool ParseDigits(std::string_view digits, unsigned base, std::uint64_t* value) {
    if (digits.empty()) return false;
    std::uint64_t result = 0;
    for (char c : digits) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        result = result * base + digit;
        if (result > MAX_WPARAM) result = MAX_WPARAM + 1;
    }
    *value = result;
    return true;
}

bool HasHexPrefix(std::string_view field) {
    return field.size() >= 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X');
}

bool HasSign(std::string_view field) {
    return field[0] == '+' || field[0] == '-';
}

// Reads one event line's fields; returns the reason it is bad, or "" for a good line.
std::string ParseEvent(const std::vector<std::string_view>& fields, std::uint32_t previous_tick,
                       ReplayEvent* parsed) {
    std::string_view tick_field = fields[0];
    std::uint64_t tick = 0;
    if (HasSign(tick_field))
        return "TICK " + Quoted(tick_field) + " has a sign; signs are not allowed";
    if (HasHexPrefix(tick_field)) return "TICK " + Quoted(tick_field) + " must be decimal";
    if (!ParseDigits(tick_field, 10, &tick))
        return "TICK " + Quoted(tick_field) + " is not a decimal number";
    if (tick > MAX_TICK) return "TICK " + Quoted(tick_field) + " is out of range 0..2147483647";
    if (tick < previous_tick)
        return "TICK " + std::to_string(tick) + " is smaller than the TICK " +
               std::to_string(previous_tick) + " before it";

    if (fields.size() < 2) return "missing event after TICK " + std::to_string(tick);
    const EventName* event = FindEvent(fields[1]);
    if (event == nullptr) return "unknown event " + Quoted(fields[1]);

    std::size_t expected_fields = event->has_argument ? 3 : 2;
    if (fields.size() < expected_fields) return std::string(event->name) + " needs an argument";
    if (fields.size() > expected_fields)
        return "extra field " + Quoted(fields[expected_fields]) + " after " +
               std::string(event->name) + (event->has_argument ? " and its argument" : "");

    std::uint64_t argument = 0;
    if (event->has_argument) {
        std::string_view field = fields[2];
        if (HasSign(field))
            return "argument " + Quoted(field) + " has a sign; signs are not allowed";
        bool hex = HasHexPrefix(field);
        if (!ParseDigits(hex ? field.substr(2) : field, hex ? 16 : 10, &argument))
            return "argument " + Quoted(field) + " is not a decimal or 0x hexadecimal number";
        bool is_key = event->kind == InputKind::KeyDown || event->kind == InputKind::KeyUp;
        if (is_key && argument > MAX_KEY)
            return "key code " + Quoted(field) + " is out of range 0..255";
        if (argument > MAX_WPARAM)
            return "wParam " + Quoted(field) + " is out of range 0..4294967295";
    }
    parsed->tick = static_cast<std::uint32_t>(tick);
    parsed->event = {event->kind, static_cast<std::uint32_t>(argument)};
    return "";
}

// Why a line is unusable whatever it says, or "".
std::string LineFault(std::string_view line) {
    if (line.size() > MAX_LINE_BYTES) return "the line is longer than 4096 bytes";
    if (!IsUtf8(line)) return "bytes that are not UTF-8";
    if (line.find('\r') != std::string_view::npos)
        return "a CR that is not part of a CRLF line ending";
    return "";
}

}  // namespace

bool ParseReplay(std::string_view bytes, std::string_view file_name, Replay* replay,
                 std::string* error) {
    auto fail = [&](std::size_t line_number, const std::string& reason) {
        *error = std::string(file_name) + ":" + std::to_string(line_number) + ": " + reason;
        return false;
    };
    replay->events.clear();
    if (bytes.empty()) return fail(1, "empty file; the first line must be \"velkor2-replay 1\"");

    std::uint32_t previous_tick = 0;
    std::size_t line_number = 0;
    std::size_t position = 0;
    while (position < bytes.size()) {
        ++line_number;
        std::size_t end = bytes.find('\n', position);
        bool has_lf = end != std::string_view::npos;
        if (!has_lf) end = bytes.size();
        std::string_view line = bytes.substr(position, end - position);
        position = has_lf ? end + 1 : end;
        if (has_lf && !line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::string fault = LineFault(line);
        if (!fault.empty()) return fail(line_number, fault);
        if (line_number == 1) {
            if (line != HEADER)
                return fail(1, "the first line must be exactly \"velkor2-replay 1\"");
            continue;
        }
        std::vector<std::string_view> fields = SplitFields(line);
        if (fields.empty() || fields[0][0] == '#') continue;

        ReplayEvent parsed;
        std::string reason = ParseEvent(fields, previous_tick, &parsed);
        if (!reason.empty()) return fail(line_number, reason);
        previous_tick = parsed.tick;
        replay->events.push_back(parsed);
    }
    return true;
}

std::string FormatReplay(const Replay& replay) {
    std::string text = std::string(HEADER) + "\n";
    for (const ReplayEvent& event : replay.events) {
        const EventName& name = NameOf(event.event.kind);
        text += std::to_string(event.tick);
        text += ' ';
        text += name.name;
        if (name.has_argument) {
            text += ' ';
            text += std::to_string(event.event.argument);
        }
        text += '\n';
    }
    return text;
}

bool LoadReplay(const std::string& path, Replay* replay, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = path + ": cannot read the replay: " + std::strerror(errno);
        return false;
    }
    std::string bytes;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    bool failed = std::ferror(file) != 0;
    int read_errno = errno;
    std::fclose(file);
    if (failed) {
        *error = path + ": cannot read the replay: " + std::strerror(read_errno);
        return false;
    }
    return ParseReplay(bytes, path, replay, error);
}
