// The Linux program, the composition root: reads the command line, builds a host with its
// replay, recording and trace, and runs the game's WinMain.
#include "linux/program.h"

#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <string>

#include "app/shell.h"
#include "cli/command_line.h"
#include "cli/output_file.h"
#include "cli/output_paths.h"
#include "cli/printable_text.h"
#include "game/game_state.h"
#include "hosts/gtk/gtk_host.h"
#include "hosts/headless/headless_host.h"
#include "linux/demo_routes.h"
#include "linux/hand_over.h"
#include "pacing/tick_schedule.h"
#include "records/live_check.h"
#include "records/result_line.h"
#include "records/run_watch.h"
#include "render/render.h"
#include "replay/json_trace.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"
#include "replay/share_link.h"
#include "signals/stop_signals.h"
#include "video/video_writer.h"
#include "winapi/window_layer.h"

namespace {

constexpr int EXIT_USAGE = 2;
constexpr int EXIT_CANNOT_RUN = 1;
constexpr int EXIT_SIGNALED = 128;
// As a shell reports a program that SIGPIPE ended: the reader of an output's pipe went away.
constexpr int EXIT_READER_GONE = 141;

// The game only passes its instance on; any distinct handle serves.
char module_tag;

int RunGame() {
    char no_arguments[] = "";
    return WinMain(reinterpret_cast<HINSTANCE>(&module_tag), nullptr, no_arguments, SW_SHOWDEFAULT);
}

int Fail(int status, const std::string& error) {
    // An empty reason was reported where it happened.
    if (!error.empty()) std::fprintf(stderr, "velkor2: %s\n", MessageText(error).c_str());
    return status;
}

int RunWith(Host* host) {
    SetHost(host);
    int status = RunGame();
    SetHost(nullptr);
    // A game that could not start has said why; its unfinished outputs are thrown away.
    if (status != 0) return status;
    std::string error;
    if (!host->Finish(&error)) return Fail(EXIT_CANNOT_RUN, error);
    return status;
}

int Interrupted() {
    return Fail(EXIT_SIGNALED + CaughtStopSignal(),
                std::string("interrupted by ") + StopSignalName(CaughtStopSignal()));
}

// An open or a read that a stop signal broke off is told as the signal, not as its errno.
int FailOpening(const std::string& error) {
    return CaughtStopSignal() != 0 ? Interrupted() : Fail(EXIT_CANNOT_RUN, error);
}

int StatusAfter(int status, std::initializer_list<bool> readers_gone) {
    if (status != EXIT_CANNOT_RUN) return status;
    for (bool gone : readers_gone)
        if (gone) return EXIT_READER_GONE;
    return status;
}

// Replay faults are told as FILE:LINE: reason, from the start of the line.
int FailReplay(const std::string& error) {
    if (CaughtStopSignal() != 0) return Interrupted();
    std::fprintf(stderr, "%s\n", MessageText(error).c_str());
    return EXIT_USAGE;
}

bool CheckShotsFolder(const std::string& folder, std::string* error) {
    struct stat status;
    if (stat(folder.c_str(), &status) != 0) {
        *error = "--shots folder " + folder + " does not exist";
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        *error = "--shots folder " + folder + " is not a folder";
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        *error = "--shots folder " + folder + " is not writable";
        return false;
    }
    return true;
}

// The replay file, or the built-in route of --demo.
bool LoadRun(const CommandLine& command_line, Replay* replay, std::string* error) {
    if (command_line.demo_level == 0) return LoadReplay(command_line.replay_path, replay, error);
    const std::string name = "the route of level " + std::to_string(command_line.demo_level);
    return ParseReplay(DemoRoute(command_line.demo_level), name, replay, error);
}

// Halved colour mixes the colours of each 2x2 block, so it must be one game pixel.
bool ChooseVideoScale(CommandLine* command_line, std::string* error) {
    VideoFormat format;
    VideoFormatOf(command_line->video_path, &format);
    const bool halved = !command_line->video_exact && !IsExactFormat(format);
    int& scale = command_line->video_scale;
    if (scale == 0) scale = halved ? 2 : 1;
    if (halved && scale % 2 != 0) {
        *error = "--video-scale " + std::to_string(scale) + ": a 4:2:0 " +
                 command_line->video_path.substr(command_line->video_path.rfind('.')) +
                 " needs 2 or 4, or --video-exact (see velkor2 --help)";
        return false;
    }
    return true;
}

int RunHeadless(const CommandLine& command_line) {
    std::string error;
    Replay replay;
    if (!LoadRun(command_line, &replay, &error)) return FailReplay(error);
    if (!command_line.shots_folder.empty() && !CheckShotsFolder(command_line.shots_folder, &error))
        return Fail(EXIT_CANNOT_RUN, error);
    OutputFile trace;
    bool tracing = !command_line.trace_path.empty();
    if (tracing && !trace.Open(command_line.trace_path, "trace", &error)) return FailOpening(error);

    VideoWriter video;
    bool filming = !command_line.video_path.empty();
    int rate = command_line.speed != 0 ? command_line.speed : DEFAULT_TICKS_PER_SECOND;
    const VideoColour colour = command_line.video_exact ? VideoColour::Full : VideoColour::Halved;
    if (filming && !video.Open(command_line.video_path, CLIENT_WIDTH, CLIENT_HEIGHT,
                               command_line.video_scale, rate, colour, &error))
        return FailOpening(error);
    if (CaughtStopSignal() != 0) return Interrupted();
    RestartInterruptedCalls();

    JsonTrace trace_writer(&trace, game);
    HeadlessHost host(replay, tracing ? &trace_writer : nullptr, command_line.shots_folder,
                      filming ? &video : nullptr, nullptr, rate * command_line.video_hold);
    auto start = std::chrono::steady_clock::now();
    int status = RunWith(&host);
    status = StatusAfter(status, {trace.ReaderGone(), video.ReaderGone()});
    // As a shell reports a program a signal ended, so that a script can tell the two apart;
    // the outputs are gone as after any failure.
    if (host.stop_signal() != 0) return Interrupted();
    if (status == 0 && command_line.timedemo) {
        std::chrono::duration<double> seconds_taken = std::chrono::steady_clock::now() - start;
        double seconds = seconds_taken.count();
        double paints = static_cast<double>(host.paints());
        double ticks = static_cast<double>(host.loop_ticks());
        std::fprintf(
            stderr, "timedemo: %lld ticks, %lld paints, %.3f s, %.1f paints/s, %.1f ticks/s\n",
            static_cast<long long>(host.loop_ticks()), static_cast<long long>(host.paints()),
            seconds, seconds > 0 ? paints / seconds : 0.0, seconds > 0 ? ticks / seconds : 0.0);
    }
    return status;
}

// Plays the replay headless without composing a picture and prints each run's result.
int RunVerify(const CommandLine& command_line) {
    std::string error;
    Replay replay;
    Sha256 digest;
    if (!LoadReplay(command_line.replay_path, &replay, &error, &digest)) return FailReplay(error);
    CatchStopSignals();
    OutputFile trace;
    bool tracing = !command_line.trace_path.empty();
    if (tracing && !trace.Open(command_line.trace_path, "trace", &error))
        return Fail(EXIT_CANNOT_RUN, error);
    JsonTrace trace_writer(&trace, game);
    RunWatch runs(game);
    HeadlessHost host(replay, tracing ? &trace_writer : nullptr, "", nullptr, &runs);
    SetFramesComposed(false);
    int status = RunWith(&host);
    if (host.stop_signal() != 0)
        return Fail(EXIT_SIGNALED + host.stop_signal(),
                    std::string("interrupted by ") + StopSignalName(host.stop_signal()));
    if (status != 0) return status;
    runs.GameEnded();
    const std::string sha256 = digest.HexDigest();
    for (const RunResult& result : runs.results())
        std::fputs(ResultLine(result, PlayedLive(replay, result), sha256).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : Fail(EXIT_CANNOT_RUN, "cannot write the results");
}

int RunShareLink(const CommandLine& command_line) {
    std::string link, error;
    if (!MakeShareLink(command_line.replay_path, command_line.page, &link, &error))
        return FailReplay(error);
    link += '\n';
    return std::fputs(link.c_str(), stdout) >= 0 && std::fflush(stdout) == 0
               ? 0
               : Fail(EXIT_CANNOT_RUN, "cannot write the link");
}

int RunDesktop(const CommandLine& command_line) {
    std::string error;
    Replay replay;
    bool replaying = !command_line.replay_path.empty() || command_line.demo_level != 0;
    if (replaying && !LoadRun(command_line, &replay, &error)) return FailReplay(error);
    OutputFile record;
    OutputFile trace;
    bool recording = !command_line.record_path.empty();
    Recorder recorder(recording ? &record : nullptr);
    recorder.NameProgram(VELKOR2_VERSION);
    JsonTrace trace_writer(&trace, game);
    bool tracing = !command_line.trace_path.empty();
    GtkHostOptions options;
    options.unpaced = command_line.unpaced;
    options.speed = command_line.speed;
    options.scale = command_line.scale;
    options.language = command_line.language;
    options.replay = replaying ? &replay : nullptr;
    options.recorder = &recorder;
    options.recording_written = recording;
    options.trace = tracing ? &trace_writer : nullptr;
    RunWatch runs(game);
    options.runs = &runs;
    // The game cannot go on without its display, but what it took in is kept.
    options.display_lost = [&](const std::string& display) {
        std::string record_error, trace_error;
        recorder.Finish(&record_error);
        trace_writer.Finish(&trace_error);
        return Fail(EXIT_CANNOT_RUN,
                    JoinErrors({"lost the display " + display, record_error, trace_error}));
    };
    std::unique_ptr<Host> host = CreateGtkHost(options, &error);
    if (host == nullptr) return Fail(EXIT_CANNOT_RUN, error);
    // Opened before the game starts, so that an unwritable path stops it before the window.
    if (recording && !record.Open(command_line.record_path, "recording", &error))
        return FailOpening(error);
    if (tracing && !trace.Open(command_line.trace_path, "trace", &error)) return FailOpening(error);
    if (CaughtStopSignal() != 0) return Interrupted();
    // From here a stop signal closes the window as the close box does: the recording is kept.
    RestartInterruptedCalls();
    const int status = RunWith(host.get());
    return StatusAfter(status, {record.ReaderGone(), trace.ReaderGone()});
}

int Run(int argc, char** argv) {
    // From the start, so that a signal at any moment ends the program with its line.
    CatchStopSignals();
    CommandLine command_line;
    std::string error;
    if (!ParseCommandLine(argc, argv, &command_line, &error))
        return Fail(EXIT_USAGE, error + " (see velkor2 --help)");
    // The format follows the name, so a name that names none is a usage error.
    if (!command_line.video_path.empty() && !IsVideoName(command_line.video_path))
        return Fail(EXIT_USAGE, "--video " + command_line.video_path + ": the name must end in " +
                                    VideoExtensions() + " (see velkor2 --help)");
    if (!CheckOutputsApart(command_line, &error)) return Fail(EXIT_USAGE, error);
    if (!command_line.video_path.empty() && !ChooseVideoScale(&command_line, &error))
        return Fail(EXIT_USAGE, error);
    if (HandOver(command_line, argv, &error)) return FailOpening(error);
    switch (command_line.mode) {
        case CommandLine::Mode::Help:
            std::fputs(HelpText().c_str(), stdout);
            return 0;
        case CommandLine::Mode::Version:
            std::printf("velkor2 %s\n", VELKOR2_VERSION);
            return 0;
        case CommandLine::Mode::Headless:
            return RunHeadless(command_line);
        case CommandLine::Mode::Verify:
            return RunVerify(command_line);
        case CommandLine::Mode::ShareLink:
            return RunShareLink(command_line);
        case CommandLine::Mode::Desktop:
            return RunDesktop(command_line);
    }
    return 0;
}

}  // namespace

int RunProgram(int argc, char** argv) {
    // Whatever could not be allocated, the run ends with one line; unwinding has thrown the
    // unfinished outputs away.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("velkor2: out of memory\n", stderr);
        return EXIT_CANNOT_RUN;
    }
}
