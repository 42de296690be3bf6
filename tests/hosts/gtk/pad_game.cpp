// The program with a virtual gamepad beside it, for the window tests, which have no hardware:
//   velkor2_pad_game COMMANDS HEARD [velkor2's arguments]
// runs velkor2 as it is, and its main loop takes lines from the FIFO COMMANDS for the pad:
// "plug", "unplug", "button NAME 0|1", "axis NAME VALUE", with SDL's names of buttons and axes
// (dpup, a, leftx). Each change the game's poll has taken is appended to HEARD as such a line,
// so that a test sends the next one when the game has heard the last.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

#include <SDL.h>
#include <glib-unix.h>

#include "linux/program.h"
#include "tests/hosts/gtk/virtual_pad.h"

namespace {

VirtualPad pad;
std::string pending;
int heard = -1;
std::string heard_pending;
guint heard_check = 0;

void Obey(const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    std::string name;
    int value = 0;
    words >> verb >> name >> value;
    std::string error;
    if (verb == "plug" && !pad.Plug(&error)) std::fprintf(stderr, "pad: %s\n", error.c_str());
    if (verb == "unplug") pad.Unplug();
    if (verb == "button") pad.SetButton(SDL_GameControllerGetButtonFromString(name.c_str()), value);
    if (verb == "axis") pad.SetAxis(SDL_GameControllerGetAxisFromString(name.c_str()), value);
}

gboolean OnCommands(int fd, GIOCondition, gpointer) {
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        Obey(pending.substr(0, end));
        pending.erase(0, end + 1);
    }
    return G_SOURCE_CONTINUE;
}

// A change is heard once the game's poll has emptied SDL's queue of it; the poll runs on this
// loop, so it is never caught halfway.
gboolean OnHeardCheck(gpointer) {
    if (SDL_HasEvents(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERDEVICEREMAPPED))
        return G_SOURCE_CONTINUE;
    if (write(heard, heard_pending.data(), heard_pending.size()) < 0) std::perror("pad: heard");
    heard_pending.clear();
    heard_check = 0;
    return G_SOURCE_REMOVE;
}

// SDL pushes the pad's events from this loop's thread: ours at once, the game's poll's as it
// updates the pad.
int OnPadEvent(void*, SDL_Event* event) {
    std::string line;
    switch (event->type) {
        case SDL_CONTROLLERDEVICEADDED:
            line = "plug";
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            line = "unplug";
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            line = std::string("button ") +
                   SDL_GameControllerGetStringForButton(
                       static_cast<SDL_GameControllerButton>(event->cbutton.button)) +
                   (event->cbutton.state == SDL_PRESSED ? " 1" : " 0");
            break;
        case SDL_CONTROLLERAXISMOTION:
            line = std::string("axis ") +
                   SDL_GameControllerGetStringForAxis(
                       static_cast<SDL_GameControllerAxis>(event->caxis.axis)) +
                   " " + std::to_string(event->caxis.value);
            break;
        default:
            return 1;
    }
    heard_pending += line + "\n";
    if (heard_check == 0) heard_check = g_timeout_add(2, OnHeardCheck, nullptr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: velkor2_pad_game COMMANDS HEARD [velkor2's arguments]\n");
        return 2;
    }
    // Read and write, so that the test closing its end is no end of file.
    const int commands = open(argv[1], O_RDWR | O_NONBLOCK);
    if (commands < 0) {
        std::perror(argv[1]);
        return 2;
    }
    heard = open(argv[2], O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (heard < 0) {
        std::perror(argv[2]);
        return 2;
    }
    // The game's own start of SDL comes on top of this one, which the virtual pad needs.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        std::fprintf(stderr, "pad: %s\n", SDL_GetError());
        return 2;
    }
    SDL_AddEventWatch(OnPadEvent, nullptr);
    g_unix_fd_add(commands, G_IO_IN, OnCommands, nullptr);
    argv[2] = argv[0];
    const int status = RunProgram(argc - 2, argv + 2);
    pad.Unplug();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    SDL_Quit();
    return status;
}
