/*
 * Runs sway as the user nobody on a private runtime folder and starts clients against it. Start
 * writes the configuration, hands over the folder, forks sway, waits for its socket and then puts
 * a lasting keyboard on the seat; a failure after the fork goes through Stop. Launch and what
 * builds on it need the display name that Start found.
 */
#include "tests/hosts/gtk/wayland_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <utility>

#include "tests/hosts/gtk/x_session.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/png_picture.h"

namespace {

// The socket sway made in the runtime folder, "" until it has.
std::string SocketIn(const std::string& folder, const std::string& prefix) {
    std::string found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            struct stat about;
            // The type is checked as well as the name, because a Wayland server keeps a plain lock
            // file, such as wayland-1.lock, beside its socket.
            if (name.starts_with(prefix) && stat((folder + "/" + name).c_str(), &about) == 0 &&
                S_ISSOCK(about.st_mode))
                found = name;
        }
        closedir(dir);
    }
    return found;
}

void Quiet() {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
}

}  // namespace

bool WaylandSession::Start(std::string* error) {
    const passwd* nobody = getpwnam("nobody");
    if (runtime_.path.empty() || nobody == nullptr) {
        *error = "no runtime folder or no user nobody";
        return false;
    }
    // sway refuses to run as root; its runtime folder must be its own.
    std::ofstream(runtime_.path + "/config") << "output HEADLESS-1 resolution 1280x1024\n";
    // Giving the folder away takes root's rights, and with mode 0700 sway could not enter it
    // unless it were the owner.
    if (chown(runtime_.path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0 ||
        chmod(runtime_.path.c_str(), 0700) != 0) {
        *error = "cannot hand the runtime folder to nobody";
        return false;
    }
    compositor_ = fork();
    if (compositor_ == 0) {
        Quiet();
        setenv("HOME", runtime_.path.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime_.path.c_str(), 1);
        setenv("WLR_BACKENDS", "headless", 1);
        setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
        setenv("WLR_RENDERER", "pixman", 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("DISPLAY");
        // The user goes last: once the process is nobody, it may no longer change its groups.
        // _exit leaves without running the exit handlers copied from the test process.
        if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
            setuid(nobody->pw_uid) != 0)
            _exit(126);
        ExecProgram({"sway", "-c", runtime_.path + "/config"});
    }
    // Left unreaped when it ends, for Stop to reap: its process id cannot be another's.
    if (!WaitUntil([&] {
            display_ = SocketIn(runtime_.path, "wayland-");
            // The wait also ends when sway does, so a failed start is reported at once; display_
            // is therefore looked at again afterwards.
            return !display_.empty() || ExitsBy(compositor_, WaitClock::now());
        }) ||
        display_.empty()) {
        *error = ExitsBy(compositor_, WaitClock::now()) ? "sway ended before it made its socket"
                                                        : "sway made no socket within 30 s";
        Stop();
        return false;
    }
    // A seat without a keyboard gains one with each wtype and loses it as wtype ends, and the
    // window hears its keys only in the keyboard's enter, where no toolkit takes them as
    // presses. A player's keyboard stays; so does this one.
    keyboard_ = Launch({"wtype", "-s", "2000000000"});
    // Asked a second time because the wait also ends when wtype does.
    if (!WaitUntil([&] { return KeyboardOnSeat() || ExitsBy(keyboard_, WaitClock::now()); }) ||
        !KeyboardOnSeat()) {
        *error = "no keyboard on sway's seat";
        Stop();
        return false;
    }
    return true;
}

// Asks sway over its control socket and looks for the exact text, spacing included. If the command
// fails, its output lacks that text and the answer is false, so Start's wait simply asks again.
bool WaylandSession::KeyboardOnSeat() const {
    const std::string command = "swaymsg -s '" + runtime_.path + "/" +
                                SocketIn(runtime_.path, "sway-ipc.") +
                                "' -t get_inputs 2>/dev/null";
    return CommandOutput(command).find("\"type\": \"keyboard\"") != std::string::npos;
}

void WaylandSession::Stop() {
    // The keyboard's client ends before the compositor it is connected to. The pairs hold pointers
    // so that each id can be set to 0, which makes a second Stop, such as the destructor's, pass
    // over it.
    for (auto [process, what] : {std::pair{&keyboard_, "wtype"}, std::pair{&compositor_, "sway"}}) {
        if (*process <= 0) continue;
        EndProcess(*process, what);
        *process = 0;
    }
}

// The caller has to reap the process. With DISPLAY unset and the backend named, a GTK program
// cannot fall back to an X server.
pid_t WaylandSession::Launch(const std::vector<std::string>& arguments) const {
    const pid_t process = fork();
    if (process == 0) {
        setenv("XDG_RUNTIME_DIR", runtime_.path.c_str(), 1);
        setenv("WAYLAND_DISPLAY", display_.c_str(), 1);
        setenv("GDK_BACKEND", "wayland", 1);
        unsetenv("DISPLAY");
        ExecProgram(arguments);
    }
    return process;
}

// Gives the exit status, or -1 when the program had to be killed after 30 s.
int WaylandSession::Run(const std::vector<std::string>& arguments) const {
    return WaitForExit(Launch(arguments), 30);
}

bool WaylandSession::Wtype(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {"wtype"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return Run(command) == 0;
}

Picture WaylandSession::Screen() const {
    Picture picture;
    const std::string path = runtime_.path + "/screen.png";
    // The file is read only if grim succeeded, so a failure gives the empty picture; the name is
    // the same each time, hence the unlink.
    if (Run({"grim", path}) == 0) ReadPng(path, &picture);
    unlink(path.c_str());
    return picture;
}
