#include "tests/hosts/gtk/x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fstream>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>

#include "tests/support/bounded_wait.h"
#include "tests/support/png_picture.h"
#include "tests/support/scratch_folder.h"

void ExecProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "cannot run %s\n", argv[0]);
    _exit(127);
}

namespace {

void UseDisplay(const std::string& display) {
    unsetenv("WAYLAND_DISPLAY");
    if (display.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", display.c_str(), 1);
}

// Longer than anything takes on a loaded machine: only a hang reaches them.
constexpr auto HANG = std::chrono::seconds(60);
constexpr auto ENDING = std::chrono::seconds(20);  // after SIGTERM

// A child that leads a process group of its own, so that what it starts in turn (Xvfb its
// xkbcomp, a shell its command) ends with it.
pid_t ForkGroupLeader() {
    const pid_t child = fork();
    if (child == 0) setpgid(0, 0);
    if (child > 0) setpgid(child, child);  // before the parent signals it, whoever runs first
    return child;
}

// The process's exit status (128 + the signal that ended it), reaped; -1 when it had to be
// killed at the deadline.
int ExitStatusBy(pid_t process, WaitClock::time_point deadline) {
    if (!ExitsBy(process, deadline)) {
        KillAndReap(process);
        return -1;
    }
    int status = 0;
    waitpid(process, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string CommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments)
        line += (line.empty() ? "" : " ") + argument;
    return line;
}

// Runs the command, on `display` when given (none when empty), what it writes on `stream`
// (standard output or error) into `captured` when given; its exit status, -1 when a hang had it
// killed.
int Run(const std::vector<std::string>& arguments, const std::string* display,
        std::string* captured = nullptr, int stream = STDOUT_FILENO) {
    const WaitClock::time_point deadline = WaitClock::now() + HANG;
    int ends[2] = {-1, -1};
    if (captured != nullptr && pipe2(ends, O_CLOEXEC) != 0) return -1;
    const pid_t process = ForkGroupLeader();
    if (process == 0) {
        if (captured != nullptr) dup2(ends[1], stream);
        if (display != nullptr) UseDisplay(*display);
        ExecProgram(arguments);
    }
    bool in_time = true;
    if (captured != nullptr) {
        close(ends[1]);
        captured->clear();
        in_time = ReadBy(ends[0], captured, deadline);
        close(ends[0]);
    }
    if (!in_time) KillAndReap(process);
    const int status = in_time ? ExitStatusBy(process, deadline) : -1;
    if (status < 0)
        ADD_FAILURE() << CommandLine(arguments) << ": still running after " << HANG.count()
                      << " s, killed";
    return status;
}

// Xlib's own handler ends the process on any failed request. A window that the window manager
// reconfigures, or the game unmaps, fails a request now and then (BadMatch from XGetImage):
// that is noted here, and the caller asks again.
bool x_request_failed = false;

int NoteXError(::Display*, XErrorEvent*) {
    x_request_failed = true;
    return 0;
}

::Display* Connect(const std::string& display) {
    XSetErrorHandler(NoteXError);
    x_request_failed = false;
    return XOpenDisplay(display.c_str());
}

// The atoms a window's property lists; none when it has none, or the window is gone.
std::vector<Atom> AtomsOf(::Display* connection, Window window, const char* property) {
    std::vector<Atom> atoms;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(connection, window, XInternAtom(connection, property, False), 0, 64,
                           False, XA_ATOM, &type, &format, &count, &left, &data) == Success &&
        !x_request_failed && type == XA_ATOM && format == 32) {
        const Atom* listed = reinterpret_cast<const Atom*>(data);
        atoms.assign(listed, listed + count);
    }
    if (data != nullptr) XFree(data);
    return atoms;
}

// A key event goes to the window with the focus, which GDK keeps in a child of its own. GDK
// takes keys by XInput 2, which the server then gives to no client that asks the core way.
void SelectKeysOfTree(::Display* connection, Window window) {
    unsigned char bits[XIMaskLen(XI_KeyPress)] = {};
    XISetMask(bits, XI_KeyPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(connection, window, &mask, 1);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(connection, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            SelectKeysOfTree(connection, children[i]);
    }
    if (children != nullptr) XFree(children);
}

// How many of the pending events are repeats of the key.
int RepeatsOf(::Display* connection, int input_extension, unsigned code) {
    int repeats = 0;
    while (XPending(connection) > 0) {
        XEvent event;
        XNextEvent(connection, &event);
        XGenericEventCookie& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != input_extension ||
            !XGetEventData(connection, &cookie))
            continue;
        const auto* key = static_cast<const XIDeviceEvent*>(cookie.data);
        if (cookie.evtype == XI_KeyPress && static_cast<unsigned>(key->detail) == code &&
            (key->flags & XIKeyRepeat) != 0)
            ++repeats;
        XFreeEventData(connection, &cookie);
    }
    return repeats;
}

// Whether the window has its icons, which the game sets after its first frame: until then it
// is still starting.
bool HasIcons(const std::string& display, unsigned long window) {
    ::Display* connection = Connect(display);
    if (connection == nullptr) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const bool has =
        XGetWindowProperty(connection, window, XInternAtom(connection, "_NET_WM_ICON", False), 0, 1,
                           False, XA_CARDINAL, &type, &format, &count, &left, &data) == Success &&
        !x_request_failed && type == XA_CARDINAL && count > 0;
    if (data != nullptr) XFree(data);
    XCloseDisplay(connection);
    return has;
}

constexpr std::uint32_t BALL_CYAN = 0x00FFFF;  // only the ball has it

// The index of the ball's first pixel in a picture of the window, at any scale; -1 when it does
// not show (gone in a crash, or darkened under a screen of the host).
long BallAt(const Picture& picture) {
    const auto ball = std::find(picture.pixels.begin(), picture.pixels.end(), BALL_CYAN);
    return ball == picture.pixels.end() ? -1 : ball - picture.pixels.begin();
}

}  // namespace

std::string CommandOutput(const std::string& command) {
    std::string output;
    Run({"sh", "-c", command}, nullptr, &output);
    return output;
}

Picture HeadlessShot(const std::string& program, const std::string& folder,
                     const std::string& events) {
    const ScratchFolder shots("shots");
    const std::string replay = folder + "/shot.replay";
    std::ofstream(replay, std::ios::binary) << "velkor2-replay 1\n" << events;
    Picture picture;
    EXPECT_EQ(RunCommand({program, "--headless", "--replay", replay, "--shots", shots.path}), 0);
    EXPECT_TRUE(ReadPng(shots.path + "/shot-0001.png", &picture));
    return picture;
}

bool XSession::Start(std::string* error) {
    int ready[2];
    if (pipe(ready) != 0) {
        *error = "no pipe";
        return false;
    }
    server_ = ForkGroupLeader();
    if (server_ == 0) {
        close(ready[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        // Large enough for the window at --scale 2. Without -noreset the server resets each
        // time its last client leaves, and drops a client still connecting then (the game
        // while xdotool polls for its window): "cannot open the display". Without -r a key
        // that a loaded machine holds past the repeat delay, between xdotool's press and
        // release, comes again: Alt+Return or F11 twice, back where it was.
        ExecProgram({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1600x1500x24",
                     "-nolisten", "tcp", "-noreset", "-r"});
    }
    close(ready[1]);
    std::string number;
    const bool in_time = ReadBy(ready[0], &number, WaitClock::now() + HANG, '\n');
    close(ready[0]);
    if (!in_time || !number.ends_with('\n')) {
        *error = in_time ? "Xvfb ended before it gave its display number"
                         : "Xvfb gave no display number on -displayfd within " +
                               std::to_string(HANG.count()) + " s";
        KillAndReap(server_);
        server_ = 0;
        return false;
    }
    number.pop_back();
    display_ = ":" + number;
    return true;
}

bool XSession::StartWindowManager() {
    window_manager_ = ForkGroupLeader();
    if (window_manager_ == 0) {
        UseDisplay(display_);
        ExecProgram({"openbox", "--sm-disable"});
    }
    return WaitUntil([&] {
        return CommandOutput("DISPLAY=" + display_ + " xprop -root _NET_SUPPORTING_WM_CHECK 2>&1")
                   .find("window id") != std::string::npos;
    });
}

void XSession::Stop() {
    if (window_manager_ > 0) EndProcess(window_manager_, "openbox on " + display_);
    if (server_ > 0) EndProcess(server_, "Xvfb " + display_);
    window_manager_ = 0;
    server_ = 0;
}

pid_t XSession::Launch(const std::vector<std::string>& arguments) const {
    const pid_t process = fork();
    if (process == 0) {
        UseDisplay(display_);
        ExecProgram(arguments);
    }
    return process;
}

bool XSession::Xdotool(const std::string& arguments) const {
    return Run({"sh", "-c", "exec xdotool " + arguments}, &display_) == 0;
}

bool XSession::HoldRepeated(unsigned long window, const std::string& key, int repeats) const {
    ::Display* connection = Connect(display_);
    if (connection == nullptr) return false;
    int input_extension = 0;
    int first_event = 0;
    int first_error = 0;
    int major = 2;
    int minor = 0;
    if (!XQueryExtension(connection, "XInputExtension", &input_extension, &first_event,
                         &first_error) ||
        XIQueryVersion(connection, &major, &minor) != Success) {
        XCloseDisplay(connection);
        return false;
    }
    const unsigned code = XKeysymToKeycode(connection, XStringToKeysym(key.c_str()));
    SelectKeysOfTree(connection, window);
    // The server runs without auto-repeat, so that no other key comes twice: on for this hold
    // alone.
    XkbSetAutoRepeatRate(connection, XkbUseCoreKbd, 100, 30);
    XAutoRepeatOn(connection);
    XSync(connection, False);
    int seen = 0;
    const bool repeated = Xdotool("keydown " + key) && WaitUntil([&] {
                              seen += RepeatsOf(connection, input_extension, code);
                              return seen >= repeats;
                          });
    XAutoRepeatOff(connection);
    XSync(connection, False);
    XCloseDisplay(connection);
    return Xdotool("keyup " + key) && repeated;
}

std::string XSession::Output(const std::string& xdotool_arguments) const {
    std::string output =
        CommandOutput("DISPLAY=" + display_ + " xdotool " + xdotool_arguments + " 2>/dev/null");
    return output.substr(0, output.find('\n'));
}

unsigned long XSession::FindGameWindow() const {
    std::string found;
    WaitUntil([&] {
        found = Output("search --onlyvisible --name '^Velkor2$'");
        return !found.empty() && HasIcons(display_, std::stoul(found));
    });
    return found.empty() ? 0 : std::stoul(found);
}

std::string XSession::WindowTitle(unsigned long window) const {
    return Output("getwindowname " + std::to_string(window));
}

bool XSession::Maximise(unsigned long window) const {
    ::Display* connection = Connect(display_);
    if (connection == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] =
        static_cast<long>(XInternAtom(connection, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] =
        static_cast<long>(XInternAtom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = 1;  // from an application
    const bool sent = XSendEvent(connection, DefaultRootWindow(connection), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
    XCloseDisplay(connection);
    return sent;
}

bool XSession::UncoverAll() const {
    ::Display* connection = Connect(display_);
    if (connection == nullptr) return false;
    const int screen = DefaultScreen(connection);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window cover =
        XCreateWindow(connection, RootWindow(connection, screen), 0, 0,
                      static_cast<unsigned>(DisplayWidth(connection, screen)),
                      static_cast<unsigned>(DisplayHeight(connection, screen)), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(connection, cover);
    XDestroyWindow(connection, cover);
    XSync(connection, False);
    const bool done = !x_request_failed;
    XCloseDisplay(connection);
    return done;
}

bool XSession::RequestClose(unsigned long window) const {
    ::Display* connection = Connect(display_);
    if (connection == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(connection, window, False, NoEventMask, &event) != 0;
    XCloseDisplay(connection);
    return sent;
}

Picture XSession::Grab(unsigned long window) const {
    Picture picture;
    ::Display* connection = Connect(display_);
    if (connection == nullptr) return picture;
    XWindowAttributes attributes;
    XImage* image = nullptr;
    if (XGetWindowAttributes(connection, window, &attributes)) {
        image = XGetImage(connection, window, 0, 0, attributes.width, attributes.height, AllPlanes,
                          ZPixmap);
    }
    if (image != nullptr && !x_request_failed) {
        picture.width = attributes.width;
        picture.height = attributes.height;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                picture.pixels.push_back(
                    static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
            }
        }
    }
    if (image != nullptr) XDestroyImage(image);
    XCloseDisplay(connection);
    return picture;
}

XSession::Size XSession::WindowSize(unsigned long window) const {
    Size size;
    ::Display* connection = Connect(display_);
    if (connection == nullptr) return size;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(connection, window, &attributes) && !x_request_failed)
        size = {attributes.width, attributes.height};
    XCloseDisplay(connection);
    return size;
}

std::set<std::string> XSession::WindowStates(unsigned long window) const {
    std::set<std::string> states;
    ::Display* connection = Connect(display_);
    if (connection == nullptr) return states;
    for (Atom atom : AtomsOf(connection, window, "_NET_WM_STATE")) {
        if (char* name = XGetAtomName(connection, atom)) {
            states.insert(name);
            XFree(name);
        }
    }
    XCloseDisplay(connection);
    return states;
}

bool XSession::MenuShown() const {
    ::Display* connection = Connect(display_);
    if (connection == nullptr) return false;
    const Atom popup = XInternAtom(connection, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool shown = false;
    if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !shown; ++i) {
            // A window gone since the listing fails its requests, and only its own.
            x_request_failed = false;
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(connection, children[i], &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            const std::vector<Atom> types = AtomsOf(connection, children[i], "_NET_WM_WINDOW_TYPE");
            shown = std::find(types.begin(), types.end(), popup) != types.end();
        }
    }
    if (children != nullptr) XFree(children);
    XCloseDisplay(connection);
    return shown;
}

long XSession::Ball(unsigned long window) const {
    long at = -1;
    WaitUntil([&] { return (at = BallAt(Grab(window))) >= 0; });
    return at;
}

bool XSession::BallMoves(unsigned long window, long from, int moves) const {
    for (int move = 0; move < moves; ++move) {
        const bool moved = WaitUntil([&] {
            const long now = BallAt(Grab(window));
            if (now < 0 || now == from) return false;
            from = now;
            return true;
        });
        if (!moved) return false;
    }
    return true;
}

bool WaitUntil(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

int WaitForExit(pid_t process, int seconds) {
    return ExitStatusBy(process, WaitClock::now() + std::chrono::seconds(seconds));
}

int RunCommand(const std::vector<std::string>& arguments, const std::string& display,
               std::string* errors) {
    return Run(arguments, &display, errors, STDERR_FILENO);
}

void EndProcess(pid_t process, const std::string& what) {
    const std::string hung = EndWithin(process, SIGTERM, ENDING, what);
    if (!hung.empty()) ADD_FAILURE() << hung;
}
