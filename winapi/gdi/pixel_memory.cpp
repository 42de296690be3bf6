#include "winapi/gdi/pixel_memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define VELKOR2_HUGE_PAGES 1
#endif
// The address sanitizer watches only what the C library hands out.
#if defined(__SANITIZE_ADDRESS__)
#undef VELKOR2_HUGE_PAGES
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#undef VELKOR2_HUGE_PAGES
#endif
#endif

namespace {

#ifdef VELKOR2_HUGE_PAGES
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

// From half a huge page up, rounded up to whole ones: at worst twice the memory, for a buffer
// the size of the window's.
bool InHugePages(std::size_t bytes) {
    return bytes >= HUGE_PAGE / 2;
}

std::size_t Rounded(std::size_t bytes) {
    return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
}

// A mapping is zeroed by the system; a huge page needs it aligned to one, so one page more is
// mapped and what lies outside the aligned part given back.
void* MapHugePages(std::size_t bytes) {
    const std::size_t size = Rounded(bytes);
    void* mapped =
        mmap(nullptr, size + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* start = static_cast<char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    char* aligned = start + (HUGE_PAGE - address % HUGE_PAGE) % HUGE_PAGE;
    if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
    munmap(aligned + size, static_cast<std::size_t>(start + HUGE_PAGE - aligned));
    // Only a wish: without huge pages the mapping works in ordinary ones.
    madvise(aligned, size, MADV_HUGEPAGE);
    return aligned;
}
#endif

}  // namespace

void* AllocatePixelMemory(std::size_t bytes) {
#ifdef VELKOR2_HUGE_PAGES
    if (InHugePages(bytes)) return MapHugePages(bytes);
#endif
    return std::calloc(bytes, 1);
}

void FreePixelMemory(void* memory, [[maybe_unused]] std::size_t bytes) {
#ifdef VELKOR2_HUGE_PAGES
    if (InHugePages(bytes)) {
        munmap(memory, Rounded(bytes));
        return;
    }
#endif
    std::free(memory);
}
