#include "linux/hand_over.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "signals/stop_signals.h"

namespace {

const char* HelperFor(const CommandLine& command_line) {
#ifdef VELKOR2_WINDOW_HELPER
    if (command_line.mode == CommandLine::Mode::Desktop) return VELKOR2_WINDOW_HELPER;
#endif
    if (command_line.mode == CommandLine::Mode::Headless && !command_line.video_path.empty())
        return VELKOR2_VIDEO_HELPER;
    return nullptr;
}

// Installed in VELKOR2_HELPER_DIR beside this program's folder; in the build tree beside it.
std::vector<std::string> Places(const char* helper) {
    std::vector<char> self(4096);
    const ssize_t size = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (size <= 0) return {};
    std::string folder(self.data(), static_cast<std::size_t>(size));
    folder.erase(folder.rfind('/') + 1);
    return {folder + VELKOR2_HELPER_DIR "/" + helper, folder + helper};
}

}  // namespace

bool HandOver(const CommandLine& command_line, char** argv, std::string* error) {
    const char* helper = HelperFor(command_line);
    if (helper == nullptr) return false;
    HoldStopSignals();
    // Asked to stop before the hold: the caller tells it.
    if (CaughtStopSignal() != 0) {
        ReleaseStopSignals();
        return true;
    }
    int failure = ENOENT;
    for (const std::string& place : Places(helper)) {
        execv(place.c_str(), argv);
        // A helper that is there but cannot run is the one to tell about.
        if (errno != ENOENT || failure == ENOENT) failure = errno;
    }
    ReleaseStopSignals();
    *error = std::string("cannot start ") + helper + ": " + std::strerror(failure);
    return true;
}
