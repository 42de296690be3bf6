/*
 * Reads and writes the replay text: a header line, then event lines mixed with blank lines and "#"
 * comments, some of which carry notes. LoadReplay and ParseReplay both push bytes through a
 * ReplayReader, where Feed cuts lines, TakeLine checks them in order and ParseEvent turns fields
 * into an event. The first fault is kept by Fail and ends the reading. FormatReplay writes a whole
 * replay from the same pieces that a recorder can call one by one, and both directions share the
 * table of event names.
 */
#include "replay/replay_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/open_file.h"
#include "cli/printable_text.h"

namespace {

constexpr std::string_view HEADER = "velkor2-replay 1";
// Counted without the line ending. The message below spells the number out, so the two change
// together.
constexpr std::size_t MAX_LINE_BYTES = 4096;
constexpr const char* LINE_TOO_LONG = "the line is longer than 4096 bytes";
constexpr std::uint64_t MAX_TICK = 2147483647;
constexpr std::uint64_t MAX_KEY = 255;
constexpr std::uint64_t MAX_WPARAM = 4294967295;

// has_argument decides both how many fields a line must have and whether the argument is written.
struct EventName {
    std::string_view name;
    InputKind kind;
    bool has_argument;
};

// Read by name when parsing and by kind when writing. Each kind needs a row, because NameOf falls
// back on the first row when it finds none.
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

bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        std::size_t length = Utf8SequenceLength(text);
        // Besides reporting the fault, this ends the loop, which would otherwise remove nothing
        // and run forever.
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

// A field as an error message shows it: quoted, short, controls escaped.
std::string Quoted(std::string_view field) {
    constexpr std::size_t SHOWN = 32;
    std::size_t shown = field.size();
    if (shown > SHOWN) {
        shown = SHOWN;
        // Steps back to the start of a UTF-8 character so that the cut does not split it: with a
        // two-byte character at bytes 31 and 32, byte 32 is a continuation byte and 31 bytes are
        // shown.
        while (shown > 0 && (static_cast<unsigned char>(field[shown]) & 0xC0) == 0x80)
            --shown;
    }
    std::string quoted = "\"";
    std::string_view rest = field.substr(0, shown);
    while (!rest.empty()) {
        if (rest[0] == '"' || rest[0] == '\\') quoted += '\\';
        rest.remove_prefix(AppendPrintable(rest, &quoted));
    }
    if (shown < field.size()) quoted += "...";
    return quoted + "\"";
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The fields are views into the line and hold only as long as its bytes do. A run of blanks
// separates once, and blanks at either end give no field, so no field is ever empty.
void SplitFields(std::string_view line, std::vector<std::string_view>* fields) {
    fields->clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        if (i > start) fields->push_back(line.substr(start, i - start));
    }
}

// Digits in the given base, saturating just above every limit we test against.
bool ParseDigits(std::string_view digits, unsigned base, std::uint64_t* value) {
    // This is also what refuses a bare "0x", whose digits are empty once the prefix is cut off.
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
        // Holding the result at 4294967296 keeps the next step far from 64-bit overflow, while the
        // remaining digits are still checked. "99999999999" ends as 4294967296, which fails every
        // range test.
        if (result > MAX_WPARAM) result = MAX_WPARAM + 1;
    }
    *value = result;
    return true;
}

bool HasHexPrefix(std::string_view field) {
    return field.size() >= 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X');
}

// The field must not be empty, which SplitFields ensures.
bool HasSign(std::string_view field) {
    return field[0] == '+' || field[0] == '-';
}

// A note's number: plain decimal within 32 bits; anything else leaves the comment a comment.
bool ParseNoteNumber(std::string_view field, std::uint32_t* value) {
    std::uint64_t parsed;
    if (!ParseDigits(field, 10, &parsed) || parsed > MAX_WPARAM) return false;
    *value = static_cast<std::uint32_t>(parsed);
    return true;
}

// "# program ...", "# host ...", "# speed N", "# live TICK MILLISECONDS"; other comments are
// free text.
void TakeNote(const std::vector<std::string_view>& fields, RecordingNotes* notes) {
    // The "#" must stand alone: "#speed 50" is one field shorter and stays free text.
    if (fields.size() < 3 || fields[0] != "#") return;
    std::uint32_t tick, number;
    if (fields[1] == "program" || fields[1] == "host") {
        const char* end = fields.back().data() + fields.back().size();
        // Taken from the start of the third field to the end of the last, so blanks inside the
        // text stay as written. This works because the fields are views into one line.
        std::string_view rest(fields[2].data(), static_cast<std::size_t>(end - fields[2].data()));
        (fields[1] == "program" ? notes->program : notes->host) = rest;
    } else if (fields[1] == "speed" && fields.size() == 3 && ParseNoteNumber(fields[2], &number) &&
               number <= MAX_TICK) {
        // The bound by MAX_TICK makes the value fit an int.
        notes->speed = static_cast<int>(number);
    } else if (fields[1] == "live" && fields.size() == 4 && ParseNoteNumber(fields[2], &tick) &&
               tick <= MAX_TICK && ParseNoteNumber(fields[3], &number)) {
        notes->live_times.push_back({tick, number});
    }
}

// What is wrong with a field, worded around it. Kept out of line: a good line never needs it.
[[gnu::noinline, gnu::cold]] std::string FieldFault(std::string_view before, std::string_view field,
                                                    std::string_view after) {
    return std::string(before) + Quoted(field) + std::string(after);
}

// Reads one event line's fields; returns the reason it is bad, or "" for a good line.
std::string ParseEvent(const std::vector<std::string_view>& fields, std::uint32_t previous_tick,
                       ReplayEvent* parsed) {
    // There must be at least one field. Signs and hex prefixes are tested before the digits so
    // that they get their own message, and parsed is filled only when the whole line is good.
    std::string_view tick_field = fields[0];
    std::uint64_t tick = 0;
    if (HasSign(tick_field))
        return FieldFault("TICK ", tick_field, " has a sign; signs are not allowed");
    if (HasHexPrefix(tick_field)) return FieldFault("TICK ", tick_field, " must be decimal");
    if (!ParseDigits(tick_field, 10, &tick))
        return FieldFault("TICK ", tick_field, " is not a decimal number");
    if (tick > MAX_TICK) return FieldFault("TICK ", tick_field, " is out of range 0..2147483647");
    // Equal ticks are fine, as several events may enter at one tick: after "5 expose", "5 keydown
    // 37" is good and "4 expose" is not.
    if (tick < previous_tick)
        return "TICK " + std::to_string(tick) + " is smaller than the TICK " +
               std::to_string(previous_tick) + " before it";

    if (fields.size() < 2) return "missing event after TICK " + std::to_string(tick);
    const EventName* event = FindEvent(fields[1]);
    if (event == nullptr) return FieldFault("unknown event ", fields[1], "");

    // The count includes TICK and the name: "12 expose" has two fields, "12 keydown 37" has three.
    std::size_t expected_fields = event->has_argument ? 3 : 2;
    if (fields.size() < expected_fields) return std::string(event->name) + " needs an argument";
    if (fields.size() > expected_fields)
        return "extra field " + Quoted(fields[expected_fields]) + " after " +
               std::string(event->name) + (event->has_argument ? " and its argument" : "");

    std::uint64_t argument = 0;
    if (event->has_argument) {
        std::string_view field = fields[2];
        if (HasSign(field))
            return FieldFault("argument ", field, " has a sign; signs are not allowed");
        bool hex = HasHexPrefix(field);
        // "0x25" is read as 25 in base 16, which gives 37.
        if (!ParseDigits(hex ? field.substr(2) : field, hex ? 16 : 10, &argument))
            return FieldFault("argument ", field, " is not a decimal or 0x hexadecimal number");
        bool is_key = event->kind == InputKind::KeyDown || event->kind == InputKind::KeyUp;
        if (is_key && argument > MAX_KEY)
            return FieldFault("key code ", field, " is out of range 0..255");
        // A saturated value is caught here at the latest, so the cast below loses nothing.
        if (argument > MAX_WPARAM)
            return FieldFault("wParam ", field, " is out of range 0..4294967295");
    }
    parsed->tick = static_cast<std::uint32_t>(tick);
    parsed->event = {event->kind, static_cast<std::uint32_t>(argument)};
    return "";
}

// Why a line is unusable whatever it says, or "".
std::string LineFault(std::string_view line) {
    // Length comes first, so an overlong line is not scanned. The faults hold for comments and
    // blank lines too.
    if (line.size() > MAX_LINE_BYTES) return LINE_TOO_LONG;
    if (!IsUtf8(line)) return "bytes that are not UTF-8";
    // TakeLine has already removed the CR of a CRLF, so one found here stands elsewhere.
    if (line.find('\r') != std::string_view::npos)
        return "a CR that is not part of a CRLF line ending";
    return "";
}

}  // namespace

// Fills the caller's replay in place, so that must outlive the reader; after a failure it still
// holds the events ahead of the bad line.
ReplayReader::ReplayReader(std::string_view file_name, Replay* replay, std::size_t max_events)
    : file_name_(PrintableText(file_name)), replay_(replay), max_events_(max_events) {
    replay_->events.clear();
}

// Returns false so that a caller can return it directly. Once failed_ is set, Feed and End refuse
// further work and the first error stays.
bool ReplayReader::Fail(const std::string& reason) {
    error_ = file_name_ + ":" + std::to_string(line_number_) + ": " + reason;
    failed_ = true;
    return false;
}

// The bytes may be cut anywhere, even inside a character or between CR and LF: pending_ keeps the
// start of an unfinished line until a later call brings its LF.
bool ReplayReader::Feed(std::string_view bytes) {
    if (failed_) return false;
    if (!bytes.empty()) started_ = true;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view piece = bytes.substr(0, end);
        // A line one byte over the limit may still end in the CR of a CRLF; one more byte and
        // it is too long whatever follows, so the rest of it is never read.
        if (pending_.size() + piece.size() > MAX_LINE_BYTES + 1) {
            // This line never reaches TakeLine, which counts the others, so it is counted here for
            // the message.
            ++line_number_;
            return Fail(LINE_TOO_LONG);
        }
        if (end == std::string_view::npos) {
            pending_.append(piece);
            return true;
        }
        bytes.remove_prefix(end + 1);
        bool taken;
        // A line that lies whole in the bytes is read where it is, without a copy.
        if (pending_.empty()) {
            taken = TakeLine(piece, true);
        } else {
            pending_.append(piece);
            taken = TakeLine(pending_, true);
            // Cleared only after TakeLine, which reads the line through a view into pending_.
            pending_.clear();
        }
        if (!taken) return false;
    }
    return true;
}

// Takes a last line that has no LF. started_ tells a file without bytes from one whose lines have
// all been taken, as pending_ is empty in both cases.
bool ReplayReader::End() {
    if (failed_) return false;
    if (!started_) {
        line_number_ = 1;
        return Fail("empty file; the first line must be \"velkor2-replay 1\"");
    }
    if (pending_.empty()) return true;
    bool taken = TakeLine(pending_, false);
    pending_.clear();
    return taken;
}

bool ReplayReader::TakeLine(std::string_view line, bool has_lf) {
    ++line_number_;
    // Only one CR goes, and only ahead of an LF: "\r\r\n" leaves a CR for LineFault to report, as
    // does a CR at the very end of the file.
    if (has_lf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string fault = LineFault(line);
    if (!fault.empty()) return Fail(fault);
    if (line_number_ == 1) {
        if (line != HEADER) return Fail("the first line must be exactly \"velkor2-replay 1\"");
        return true;
    }
    SplitFields(line, &fields_);
    if (fields_.empty()) return true;
    // Blanks may stand ahead of the "#", as the first field is tested and not the first byte.
    if (fields_[0][0] == '#') {
        TakeNote(fields_, &replay_->notes);
        return true;
    }

    ReplayEvent parsed;
    std::string reason = ParseEvent(fields_, previous_tick_, &parsed);
    if (!reason.empty()) return Fail(reason);
    // Tested only after the line has parsed, so a bad line reports its own fault even when the
    // replay is full. Comments and blank lines do not count.
    if (replay_->events.size() == max_events_)
        return Fail("more than " + std::to_string(max_events_) +
                    " events, the most a replay holds");
    previous_tick_ = parsed.tick;
    replay_->events.push_back(parsed);
    return true;
}

bool ParseReplay(std::string_view bytes, std::string_view file_name, Replay* replay,
                 std::string* error) {
    ReplayReader reader(file_name, replay);
    if (reader.Feed(bytes) && reader.End()) return true;
    *error = reader.error();
    return false;
}

// Notes that are empty, or a speed of 0, get no line.
std::string FormatHead(const RecordingNotes& notes) {
    std::string text = std::string(HEADER) + "\n";
    if (!notes.program.empty()) text += "# program " + notes.program + "\n";
    if (!notes.host.empty()) text += "# host " + notes.host + "\n";
    if (notes.speed != 0) text += "# speed " + std::to_string(notes.speed) + "\n";
    return text;
}

// Arguments come out in decimal however they were read: "12 keydown 0x25" is written back as "12
// keydown 37".
void AppendEventLine(const ReplayEvent& event, std::string* text) {
    const EventName& name = NameOf(event.event.kind);
    *text += std::to_string(event.tick);
    *text += ' ';
    *text += name.name;
    if (name.has_argument) {
        *text += ' ';
        *text += std::to_string(event.event.argument);
    }
    *text += '\n';
}

void AppendLiveLine(const LiveTime& live, std::string* text) {
    *text += "# live " + std::to_string(live.tick) + " " + std::to_string(live.milliseconds) + "\n";
}

// Merges two lists by tick in one pass, which relies on both being in tick order. With live times
// at 5 and 9 and one event at 7, the order is live 5, the event, live 9.
std::string FormatReplay(const Replay& replay) {
    std::string text = FormatHead(replay.notes);
    const std::vector<LiveTime>& live_times = replay.notes.live_times;
    auto live = live_times.begin();
    // The live times up to a tick, each ahead of that tick's events.
    auto write_live_until = [&](std::uint64_t tick) {
        for (; live != live_times.end() && live->tick <= tick; ++live)
            AppendLiveLine(*live, &text);
    };
    for (const ReplayEvent& event : replay.events) {
        write_live_until(event.tick);
        AppendEventLine(event, &text);
    }
    // No tick is above this 32-bit maximum, so it lets out the live times later than the last
    // event.
    write_live_until(MAX_WPARAM);
    return text;
}

// The digest covers the bytes as read, line endings included; it covers the whole file only when
// the load succeeds, since reading stops at the piece with a bad line.
bool LoadReplay(const std::string& path, Replay* replay, std::string* error, Sha256* digest) {
    auto cannot_read = [&](int reason) {
        *error = PrintableText(path) + ": cannot read the replay: " + std::strerror(reason);
        return false;
    };
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) return cannot_read(errno);
    ReplayReader reader(path, replay);
    // Read a piece at a time, so that memory holds the events and one line, never the file.
    char buffer[65536];
    std::size_t got;
    bool fed = true;
    while (fed && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        if (digest != nullptr) digest->Add({buffer, got});
        fed = reader.Feed({buffer, got});
    }
    // fread gives 0 both at the end and on an error, and ferror tells them apart. A fault in the
    // text goes first, as it has its own message.
    bool failed = fed && std::ferror(file) != 0;
    // Saved before fclose, which may change errno.
    int read_errno = errno;
    std::fclose(file);
    if (failed) return cannot_read(read_errno);
    if (fed && reader.End()) return true;
    *error = reader.error();
    return false;
}
