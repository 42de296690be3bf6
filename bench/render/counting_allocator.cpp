/*
 * Backs the global operator new with malloc and aligned_alloc, adding one to a shared count at
 * each request, even one that then throws.
 */
#include "bench/render/counting_allocator.h"

#include <cstdlib>
#include <new>

namespace {

std::size_t allocations = 0;

}  // namespace

std::size_t Allocations() {
    return allocations;
}

// The array forms and the nothrow forms of the standard library call these.
void* operator new(std::size_t size) {
    ++allocations;
    // malloc(0) may return null, which would pass for a failure here, so an empty request takes
    // one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    ++allocations;
    const auto align = static_cast<std::size_t>(alignment);
    // Rounds the size up to a multiple of the alignment: 100 bytes at 64 become 128.
    if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
