// The program with a virtual gamepad beside it, for the window tests, which have no hardware:
//   velkor2_pad_game FIFO [velkor2's arguments]
// runs velkor2 as it is, and its main loop takes lines from FIFO for the pad: "plug", "unplug",
// "button NAME 0|1", "axis NAME VALUE", with SDL's names of buttons and axes (dpup, a, leftx).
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: velkor2_pad_game FIFO [velkor2's arguments]\n");
        return 2;
    }
    // Read and write, so that the test closing its end is no end of file.
    const int commands = open(argv[1], O_RDWR | O_NONBLOCK);
    if (commands < 0) {
        std::perror(argv[1]);
        return 2;
    }
    // The game's own start of SDL comes on top of this one, which the virtual pad needs.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        std::fprintf(stderr, "pad: %s\n", SDL_GetError());
        return 2;
    }
    g_unix_fd_add(commands, G_IO_IN, OnCommands, nullptr);
    argv[1] = argv[0];
    const int status = RunProgram(argc - 1, argv + 1);
    pad.Unplug();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    SDL_Quit();
    return status;
}
