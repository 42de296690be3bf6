// Writes COUNT replays of random play into DIR, the same ones for the same SEED: keys held and
// released, menu commands, activation changes, exposes, timers and closes at random ticks.
//   random_replays DIR COUNT SEED
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr std::uint32_t GAME_KEYS[] = {0x0D, 0x25, 0x26, 0x27, 0x28, 0x58, 0x5A, 0x61,
                                       0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69};
constexpr std::uint32_t COMMANDS[] = {40001, 40002, 40003, 40004, 40005};

// Draws from the engine's own output only: the distributions of the standard library differ
// between implementations, the engine does not.
class Dice {
  public:
    explicit Dice(std::uint32_t seed) : engine_(seed) {}
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(engine_() % n); }
    std::uint32_t Any() { return static_cast<std::uint32_t>(engine_()); }

  private:
    std::mt19937 engine_;
};

std::string Event(Dice& dice, bool last) {
    char line[64];
    const std::uint32_t roll = dice.Below(100);
    const std::uint32_t key = dice.Below(8) == 0 ? dice.Below(256) : GAME_KEYS[dice.Below(16)];
    if (last && dice.Below(3) == 0) return "close";
    if (roll < 35) {
        std::snprintf(line, sizeof line, "keydown 0x%02X", key);
    } else if (roll < 60) {
        std::snprintf(line, sizeof line, "keyup 0x%02X", key);
    } else if (roll < 72) {
        const std::uint32_t command =
            dice.Below(10) == 0 ? dice.Any() : COMMANDS[1 + dice.Below(4)];
        std::snprintf(line, sizeof line, "command %u", command);
    } else if (roll < 82) {
        const std::uint32_t active = dice.Below(10) == 0 ? dice.Any() : dice.Below(2);
        std::snprintf(line, sizeof line, "activate %u", active);
    } else if (roll < 91) {
        return "expose";
    } else if (roll < 97) {
        return "timer";
    } else if (roll < 99) {
        return "command 40001";
    } else {
        return "close";
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: random_replays DIR COUNT SEED\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int count = std::stoi(argv[2]);
    Dice dice(static_cast<std::uint32_t>(std::stoul(argv[3])));
    for (int n = 1; n <= count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/random-%03d.replay", n);
        std::FILE* file = std::fopen((folder + name).c_str(), "w");
        if (file == nullptr) {
            std::perror((folder + name).c_str());
            return 1;
        }
        std::fprintf(file, "velkor2-replay 1\n");
        // Most runs start the game, so that ticks move the ball and the blocks.
        std::uint32_t tick = 0;
        if (dice.Below(4) != 0) {
            tick = dice.Below(3);
            std::fprintf(file, "%u keydown 0x0D\n", tick);
        }
        const int events = 5 + static_cast<int>(dice.Below(40));
        for (int i = 0; i < events; ++i) {
            tick += dice.Below(4) == 0 ? 0 : dice.Below(80);
            std::fprintf(file, "%u %s\n", tick, Event(dice, i == events - 1).c_str());
        }
        if (std::fclose(file) != 0) {
            std::perror((folder + name).c_str());
            return 1;
        }
    }
    return 0;
}
