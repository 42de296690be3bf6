// Velkor2.exe's entry: reads the wide command line as UTF-8, chooses the pacing, installs the
// replay host when a replay, recording or trace is asked for, and runs the game's WinMain.
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/shell.h"
#include "cli/command_line.h"
#include "cli/output_paths.h"
#include "cli/printable_text.h"
#include "cli/wide_text.h"
#include "game/game_state.h"
#include "pacing/tick_schedule.h"
#include "records/live_check.h"
#include "records/result_line.h"
#include "records/run_watch.h"
#include "render/render.h"
#include "replay/json_trace.h"
#include "replay/share_link.h"
#include "windows/help_text.h"
#include "windows/messages.h"
#include "windows/pacing.h"
#include "windows/replay_host.h"

namespace {

// The help text states both statuses in words, so a change here needs one there.
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_CANNOT_RUN = 1;

int Fail(int status, const std::string& error) {
    SayError("velkor2: " + MessageText(error));
    return status;
}

// The result is judged by error being empty, so the caller has to pass in an empty string. On
// success the program name comes first, as in argv.
bool ReadArguments(std::vector<std::string>* arguments, std::string* error) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        *error = "cannot read the command line";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        arguments->emplace_back();
        if (!Utf8FromWide(wide[i], &arguments->back())) {
            *error = "argument " + std::to_string(i) + " is not valid Unicode";
            // Leaves the loop, not the function, so that LocalFree still runs; the error just set
            // makes the result false.
            break;
        }
    }
    LocalFree(wide);
    return error->empty();
}

// The host keeps pointers to runs, trace_lines and record, so these locals have to live until
// FinishReplayHost has returned.
int Run(const CommandLine& command_line) {
    HostOptions host;
    const bool verifying = command_line.mode == CommandLine::Mode::Verify;
    host.headless = verifying || command_line.mode == CommandLine::Mode::Headless;
    RunWatch runs(game);
    Sha256 digest;
    Replay verified;  // the host takes the replay; the live check reads it after the run
    if (verifying) {
        host.runs = &runs;
        SetFramesComposed(false);
    }
    std::string error;
    if (!command_line.replay_path.empty()) {
        Replay replay;
        if (!LoadReplay(command_line.replay_path, &replay, &error, &digest)) {
            SayError(MessageText(error));
            return EXIT_USAGE;
        }
        // The copy has to come before the move below.
        if (verifying) verified = replay;
        host.replay = std::move(replay);
    }
    OutputFile trace;
    JsonTrace trace_lines(&trace, game);
    OutputFile record;
    if (!command_line.trace_path.empty()) {
        // Outputs are opened before WinMain, so a path that cannot be opened ends the program
        // before any game starts.
        if (!trace.Open(command_line.trace_path, "trace", &error))
            return Fail(EXIT_CANNOT_RUN, error);
        host.trace = &trace_lines;
    }
    if (!command_line.record_path.empty()) {
        if (!record.Open(command_line.record_path, "recording", &error))
            return Fail(EXIT_CANNOT_RUN, error);
        host.record = &record;
    }
    const int speed = command_line.speed != 0 ? command_line.speed : DEFAULT_TICKS_PER_SECOND;
    ChoosePacing(host.headless || command_line.unpaced, speed);
    // With --speed 50 the pacing and the host both get 50; headless or unpaced, the host gets 0,
    // which is also what a recorder is told.
    host.speed = host.headless || command_line.unpaced ? 0 : speed;
    // Worked out before host is moved away, because it is needed again after WinMain.
    const bool hosted = host.replay || host.trace != nullptr || host.record != nullptr;
    if (hosted) InstallReplayHost(std::move(host));

    // WinMain takes a non-const char pointer, so the empty string has to be an array.
    char no_arguments[] = "";
    int status = WinMain(GetModuleHandleA(nullptr), nullptr, no_arguments, SW_SHOWDEFAULT);
    // A game that could not start has said why; its unfinished outputs are thrown away.
    if (status != 0 || !hosted) return status;
    // A recording that failed to write as the window closed, or an event the message queue
    // refused, is reported here and turns status 0 into 1.
    if (!FinishReplayHost(&error)) return Fail(EXIT_CANNOT_RUN, error);
    if (verifying) {
        runs.GameEnded();
        const std::string sha256 = digest.HexDigest();
        std::string results;
        for (const RunResult& result : runs.results())
            results += ResultLine(result, PlayedLive(verified, result), sha256);
        // Without results nothing is said, which also avoids an empty message box when there is no
        // console; the status is still 0.
        if (!results.empty()) Say(results);
    }
    return 0;
}

}  // namespace

int main() {
    // Until this has run, Say and SayError open a message box even where a console exists.
    FindConsole();
    std::vector<std::string> arguments;
    std::string error;
    if (!ReadArguments(&arguments, &error)) return Fail(EXIT_USAGE, error);
    // Holds pointers into the strings of arguments, which must stay unchanged while argv is in
    // use.
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    CommandLine command_line;
    if (!ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &command_line, &error,
                          WINDOWS_EXE))
        return Fail(EXIT_USAGE, error + " (see velkor2 --help)");
    if (!CheckOutputsApart(command_line, &error)) return Fail(EXIT_USAGE, error);
    switch (command_line.mode) {
        case CommandLine::Mode::Help:
            Say(WindowsHelpText());
            return 0;
        case CommandLine::Mode::Version:
            Say(std::string("velkor2 ") + VELKOR2_VERSION + "\n");
            return 0;
        case CommandLine::Mode::ShareLink: {
            std::string link;
            if (!MakeShareLink(command_line.replay_path, command_line.page, &link, &error)) {
                SayError(error);
                return EXIT_USAGE;
            }
            Say(link + "\n");
            return 0;
        }
        default:
            // Windowed play, headless runs and verifying all arrive here; Run tells them apart by
            // the mode.
            return Run(command_line);
    }
}
