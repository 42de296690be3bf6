// Memory a replay takes as it loads: a file of millions of events is read through LoadReplay
// while every allocation is counted; the peak of the heap, over the events, is the cost of one
// stored event, file buffers and all. The target is at most 16 bytes.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "replay/replay_file.h"

namespace {

constexpr std::size_t EVENTS = 8000000;
constexpr double TARGET_BYTES_PER_EVENT = 16;

std::size_t live_bytes = 0;
std::size_t peak_bytes = 0;

void* Allocate(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    live_bytes += malloc_usable_size(block);
    if (live_bytes > peak_bytes) peak_bytes = live_bytes;
    return block;
}

void Release(void* block) {
    if (block == nullptr) return;
    live_bytes -= malloc_usable_size(block);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* block) noexcept {
    Release(block);
}
void operator delete[](void* block) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Release(block);
}

int main() {
    char path[] = "/tmp/velkor2-replay-memory-XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0) return 1;
    std::FILE* file = fdopen(descriptor, "wb");
    std::fputs("velkor2-replay 1\n", file);
    const char* lines[] = {"keydown 37", "keyup 37", "timer", "command 40002", "activate 1"};
    for (std::size_t i = 0; i < EVENTS; ++i)
        std::fprintf(file, "%zu %s\n", i / 3, lines[i % 5]);
    std::fclose(file);

    const std::size_t before = live_bytes;
    peak_bytes = live_bytes;
    Replay replay;
    std::string error;
    const bool loaded = LoadReplay(path, &replay, &error);
    unlink(path);
    if (!loaded || replay.events.size() != EVENTS) {
        std::fprintf(stderr, "cannot load: %s\n", error.c_str());
        return 1;
    }
    const double per_event = static_cast<double>(peak_bytes - before) / EVENTS;
    std::printf("replay load: %zu events, heap peak %.1f MB, %.2f bytes per event (target %.0f)\n",
                EVENTS, (peak_bytes - before) / 1e6, per_event, TARGET_BYTES_PER_EVENT);
    return per_event <= TARGET_BYTES_PER_EVENT ? 0 : 1;
}
